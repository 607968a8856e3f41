#pragma once
// A surface look shared by mesh renderers: a colour, an optional texture and how the texture
// lies on the mesh. A material is a resource: "Materials/Brick" reads <data>/Materials/Brick.json
// once and every renderer naming that path shares it (and so its texture, uploaded once).
//
//   { "texture": "Textures/Brick",   a picture (PNG) by resource path; absent or null: no texture
//     "color": [1, 1, 1, 1],         multiplies the texture (and the renderer's own colour)
//     "mapping": 1,                  0 the mesh's own uv, 1 box, 2 cylinder (see UvMapping)
//     "tileSize": [2, 1.5],          metres one repeat of the texture covers (mesh mapping: uv units)
//     "tileOffset": [0, 0],          shifts the pattern, in the same units
//     "decal": false }               drawn over the surface it lies on (bullet marks, stains)
//
// Name it on a MeshRenderer ("material": "Materials/Brick"); a StaticMeshBatch merges parts of
// the same material into one draw. Every key is optional; an unknown key, a wrong type or a
// missing texture is an error naming the file and the field. The textures the game ships
// (data/Textures) and their materials (data/Materials) are made by tools/make_textures.py.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"
#include "engine/ui/sprite.h"

namespace engine {

// Where texture coordinates come from. Box and cylinder mapping measure the mesh in metres at
// its object's scale, so a pattern keeps its size on any wall: box mapping projects each face
// onto the plane across its main axis, cylinder mapping wraps around the object's up axis (caps
// projected from above).
enum class UvMapping { Mesh = 0, Box = 1, Cylinder = 2 };

class Material : public Resource {
public:
    std::shared_ptr<Texture> texture;
    Color color = Color::white();
    UvMapping mapping = UvMapping::Mesh;
    Vec2 tileSize{1, 1};
    Vec2 tileOffset{0, 0};
    bool decal = false;
    // Made in code, never read from a file: the textures of a merged block as the layers of one
    // texture array (each vertex names its layer; see Mesh::Part). Instead of `texture`.
    std::vector<std::shared_ptr<Texture>> layers;
};

// Registers the Material resource loader (JSON files). Called by registerRenderTypes.
void registerMaterialLoader();

}  // namespace engine
