/*
 * Walks a world's objects and appends their static colliders to one StaticGeometry, in world
 * space. Boxes, spheres and capsules all go through addBox, which adds triangles and a solid with
 * an outline; mesh colliders add triangles only. All colliders share one vertex array, so each
 * helper notes the array's size before it appends and offsets its indices by that. The hash then
 * runs over the collected arrays in their stored order.
 */
#include "engine/physics/static_geometry.h"

#include <algorithm>
#include <cstring>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {

// The search includes the object itself and goes up to the root, since a body on a parent moves
// the colliders below it.
bool movedByBody(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().components<Rigidbody>())
            if (rb->enabled()) return true;
    return false;
}

// Convex hull of points in the plane (monotone chain), counter-clockwise.
std::vector<Vec2> hull(std::vector<Vec2> p) {
    // Sorting by x and then y lets the two passes below build the lower and upper chains, and it
    // puts equal points side by side for unique.
    std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    // Lower chain, left to right. A cross product of zero or less means a right turn or a straight
    // line, so the middle point is dropped.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Upper chain, right to left. It starts at the second last point because the last is already
    // on the hull, and t keeps the loop from popping the finished lower chain.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The second pass ends on the starting point again, so that duplicate is cut off.
    h.resize(k - 1);
    return h;
}

// An oriented box in world space: 12 outward triangles and its solid outline.
void addBox(StaticGeometry& g, const Transform& t, const Vec3& center, const Vec3& size) {
    const Mat4 m = t.localToWorld();
    const Vec3 h = glm::abs(size) * 0.5f;
    const int base = int(g.vertices.size());
    std::vector<Vec2> pts;
    StaticGeometry::Solid solid;
    solid.minY = 1e30f;
    solid.maxY = -1e30f;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the sides: corner 5 (binary 101) is +x, -y, +z. With size (2, 4, 6)
        // and no centre offset it lies at (1, -2, 3).
        Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        Vec3 w = Vec3(m * Vec4(local, 1.f));
        g.vertices.push_back(w);
        pts.emplace_back(w.x, w.z);
        solid.minY = std::min(solid.minY, w.y);
        solid.maxY = std::max(solid.maxY, w.y);
    }
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const Vec3 mid = Vec3(m * Vec4(center, 1.f));
    for (const auto& f : faces) {
        for (int tri = 0; tri < 2; ++tri) {
            // Each quad is split along its first diagonal: 0, 2, 6, 4 gives triangles 0, 2, 6 and
            // 0, 6, 4.
            int a = f[0], b = f[tri == 0 ? 1 : 2], c = f[tri == 0 ? 2 : 3];
            const Vec3& va = g.vertices[size_t(base + a)];
            Vec3 n = glm::cross(g.vertices[size_t(base + b)] - va, g.vertices[size_t(base + c)] - va);
            if (glm::dot(n, va - mid) < 0) std::swap(b, c);  // keep them facing out (mirrored scales too)
            g.triangles.insert(g.triangles.end(), {base + a, base + b, base + c});
        }
    }
    solid.outline = hull(std::move(pts));
    // A box that looks like a line or a point from above encloses no area, so it keeps its
    // triangles but adds no solid.
    if (solid.outline.size() >= 3) g.solids.push_back(std::move(solid));
}

void addMesh(StaticGeometry& g, const Transform& t, const MeshCollider& mc) {
    const Mat4 m = t.localToWorld();
    const int base = int(g.vertices.size());
    const int n = int(mc.vertices().size());
    for (const Vec3& v : mc.vertices()) g.vertices.push_back(Vec3(m * Vec4(v, 1.f)));
    const auto& tr = mc.triangles();
    for (size_t i = 0; i + 2 < tr.size(); i += 3) {
        // The check is against this mesh's own vertex count. Once base is added, a bad index could
        // point at another collider's vertices.
        if (tr[i] < 0 || tr[i + 1] < 0 || tr[i + 2] < 0 || tr[i] >= n || tr[i + 1] >= n || tr[i + 2] >= n) continue;
        g.triangles.insert(g.triangles.end(), {base + tr[i], base + tr[i + 1], base + tr[i + 2]});
    }
}

}  // namespace

StaticGeometry collectStaticGeometry(const World& w) {
    StaticGeometry g;
    w.visit([&](GameObject& go) {
        if (!go.activeInHierarchy()) return true;
        auto colliders = go.components<Collider>();
        if (colliders.empty() || movedByBody(go)) return true;
        for (Collider* c : colliders) {
            if (!c->enabled() || c->isTrigger()) continue;
            const Transform& t = go.transform();
            if (auto* b = dynamic_cast<BoxCollider*>(c)) addBox(g, t, c->center(), b->size());
            else if (auto* s = dynamic_cast<SphereCollider*>(c)) addBox(g, t, c->center(), Vec3(2 * s->radius()));
            else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                Vec3 size(2 * cap->radius());
                // A capsule is never shorter than its diameter: radius 0.5 and height 0.8 give a
                // length of 1 along its axis.
                size[cap->direction()] = std::max(cap->height(), 2 * cap->radius());
                addBox(g, t, c->center(), size);
            } else if (auto* m = dynamic_cast<MeshCollider*>(c)) addMesh(g, t, *m);
        }
        return true;
    });
    return g;
}

uint64_t StaticGeometry::hash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            // The xor comes before the multiply, so the result depends on the order of the bytes
            // as well as their values.
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    mix(vertices.data(), vertices.size() * sizeof(Vec3));
    mix(triangles.data(), triangles.size() * sizeof(int));
    for (const Solid& s : solids) {
        // Members are mixed one by one, because the bytes of a Solid would include the vector's
        // pointers, which differ between runs.
        mix(s.outline.data(), s.outline.size() * sizeof(Vec2));
        mix(&s.minY, sizeof(float));
        mix(&s.maxY, sizeof(float));
    }
    return h;
}

}  // namespace engine
