#pragma once
// Draws a mesh at its object's transform with a simple material: a colour and an optional
// texture (multiplied). `mesh` names a primitive ("box", "sphere", "capsule", "cylinder",
// "plane"); code may set `customMesh` instead (a merged building block), which wins. Switch
// drawing on and off with setEnabled (the explosive object hides its renderer).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/ui/sprite.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Color color = Color::white();
    std::shared_ptr<Texture> texture;  // optional; sampled with the mesh's uv
    bool unlit = false;                // ignores lights and fog (markers, glowing parts)
    std::shared_ptr<Mesh> customMesh;

    // The mesh drawn: customMesh, else the primitive named by `mesh` (null for an unknown
    // name, which is logged once per renderer).
    std::shared_ptr<Mesh> resolvedMesh() const;

private:
    mutable std::string warnedFor_;
};

}  // namespace engine
