#pragma once
// A triangle mesh collider in the object's local space: `vertices` and `triangles` (three
// vertex indices per triangle, counter-clockwise seen from outside). Static meshes are exact;
// on a rigid body (dynamic or kinematic) the mesh is replaced by its convex hull.
// Triangles with an index out of range are dropped (logged once per shape build).
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void setVertices(const std::vector<Vec3>& v) { vertices_ = v; shapeChanged(); }
    void setTriangles(const std::vector<int>& t) { triangles_ = t; shapeChanged(); }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    // Appends the 12 triangles of a box (centre, full size, rotation; local space): a static
    // mesh built from boxes is how the town's block geometry is described.
    void addBox(const Vec3& center, const Vec3& size, const Quat& rotation = Quat{1, 0, 0, 0});

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace engine
