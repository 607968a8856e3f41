/*
 * Reports collider changes to the PhysicsWorld and edits the triangles of mesh colliders. Setters
 * store the new value first and then call shapeChanged, which does nothing while the collider has
 * no proxy; enabling it later registers it with the values it holds by then.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void Collider::setIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::onEnable() { world().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
    // Looked up without creating it, since the physics system may be absent here.
    if (auto* pw = world().findSystem<PhysicsWorld>()) pw->removeCollider(*this);
}

void Collider::shapeChanged() {
    if (!proxy_) return;
    if (auto* pw = world().findSystem<PhysicsWorld>()) pw->colliderChanged(*this);
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::addBox(const Vec3& center, const Vec3& size, const Quat& rotation) {
    // Offset of the new corners, so repeated calls append boxes. Bits 0, 1 and 2 of `i` pick the
    // x, y and z side: corner 5 is (+x, -y, +z).
    const int base = int(vertices_.size());
    const Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices_.push_back(center + rotation * corner);
    }
    // Quads of the six faces, each listed so that cross(b - a, c - a) points outwards.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) {
        // The first face gives triangles 0, 6, 2 and 0, 4, 6, both with normal -x, away from the
        // box.
        for (int k : {f[0], f[2], f[1], f[0], f[3], f[2]}) triangles_.push_back(base + k);
    }
    shapeChanged();
}

}  // namespace engine
