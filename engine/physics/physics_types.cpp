/*
 * Describes the collider and rigid body components to the type registry by name, pairing each
 * field with its getter and setter. A static flag lets the first call do the work and turns later
 * calls into no-ops. The plain collider is added first, and the four shape types then name it as
 * their base and add their own fields. The rigid body stands apart, with no base named, and also
 * exposes two methods.
 */
#include "engine/physics/physics_types.h"

#include "engine/data/reflect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

void registerPhysicsTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registration starts, so a nested call would return at once and add nothing
    // twice.
    done = true;
    TypeRegistry& r = TypeRegistry::instance();
    r.add<Collider>("Collider")
        .property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
        .property("center", &Collider::center, &Collider::setCenter);
    // Naming Collider as base lets the shape types leave isTrigger and center to that entry rather
    // than list them again.
    r.add<BoxCollider>("BoxCollider").base<Collider>().property("size", &BoxCollider::size, &BoxCollider::setSize);
    r.add<SphereCollider>("SphereCollider")
        .base<Collider>()
        .property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
    r.add<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
    r.add<MeshCollider>("MeshCollider")
        .base<Collider>()
        .property("vertices", &MeshCollider::vertices, &MeshCollider::setVertices)
        .property("triangles", &MeshCollider::triangles, &MeshCollider::setTriangles);
    // The two velocities are registered through state, apart from the settings registered through
    // property. isSleeping is given no setter, and the sleep and wakeUp methods stand beside it
    // for changing that condition.
    r.add<Rigidbody>("Rigidbody")
        .property("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::setFreezeRotation)
        .state("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .state("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
        .property("isSleeping", &Rigidbody::isSleeping, nullptr)
        .method("wakeUp", &Rigidbody::wakeUp)
        .method("sleep", &Rigidbody::sleep);
}

}  // namespace engine
