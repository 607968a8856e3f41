#pragma once
// The static collision geometry of a world as plain triangles, for the navigation bake.
// Static means: a solid (not trigger), enabled collider on an active object with no enabled
// Rigidbody on the object or a parent. Works on the components' fields, so it can run while a
// scene is still loading (before the colliders joined the physics world).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class World;

struct StaticGeometry {
    std::vector<Vec3> vertices;  // world space
    std::vector<int> triangles;  // 3 per triangle; cross(b - a, c - a) points out of the solid
    // Closed volumes (boxes, spheres and capsules, as their boxes): the outline seen from above
    // (convex, counter-clockwise in x/z) and the height range. Their insides are not walkable.
    struct Solid {
        std::vector<Vec2> outline;  // (x, z)
        float minY = 0, maxY = 0;
    };
    std::vector<Solid> solids;

    // A stable 64-bit hash of the whole geometry (for bake caches).
    uint64_t hash() const;
};

StaticGeometry collectStaticGeometry(const World& w);

}  // namespace engine
