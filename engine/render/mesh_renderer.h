#pragma once
// Draws a mesh at its object's transform. `mesh` names a primitive ("box", "sphere", "capsule",
// "cylinder", "plane"); code may set `customMesh` instead (a merged building block), which wins.
// The look: `color` times the `material` (a shared resource such as "Materials/Brick": colour,
// texture and how it lies on the mesh, see material.h) times the optional `texture` (sampled
// with the mesh's own uv). Switch drawing on and off with setEnabled (the explosive object
// hides its renderer).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/sprite.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Color color = Color::white();
    std::shared_ptr<Material> material;  // optional
    std::shared_ptr<Texture> texture;    // optional; used when the material has none
    bool unlit = false;                  // ignores lights and fog (markers, glowing parts)
    std::shared_ptr<Mesh> customMesh;
    // What the mesh casts into the sun's shadow map, when it is simpler than what is drawn (a
    // merged block without the cuts its corner darkening needs); null: the mesh drawn.
    std::shared_ptr<Mesh> shadowMesh;

    // The mesh drawn: customMesh, else the primitive named by `mesh` (null for an unknown
    // name, which is logged once per renderer).
    std::shared_ptr<Mesh> resolvedMesh() const;
    // The resolved mesh with the material's texture coordinates for an object of this world
    // scale (a shared copy for box and cylinder mapping, see Mesh::mapped). A custom mesh keeps
    // its own coordinates (a merged block has its mapping baked in).
    std::shared_ptr<Mesh> drawnMesh(const Vec3& worldScale) const;

private:
    mutable std::string warnedFor_;
    mutable std::shared_ptr<Mesh> mapped_, mappedFrom_;
    mutable Vec3 mappedScale_{0.f};
    mutable UvMapping mappedAs_ = UvMapping::Mesh;
};

}  // namespace engine
