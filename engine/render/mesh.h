#pragma once
// Triangle meshes held on the CPU; the renderer uploads each once and again when `version`
// changes. Primitives (box, sphere, capsule, cylinder, plane) are shared instances sized like
// the usual unit primitives: box 1 m cube, sphere 1 m diameter, capsule 2 m tall 1 m wide,
// cylinder 2 m tall 1 m wide, plane 10 m x 10 m facing up. A static block of many parts can be
// merged into one mesh (Mesh::merge) to draw it with one call, its texture coordinates measured
// in metres (box or cylinder mapping, see material.h), each part reading its own layer of a
// texture array, and its corners darkened where parts meet (occlusion baked into the vertices).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"
#include "engine/render/material.h"

namespace engine {

// uv, occlusion and layer lie side by side: the GPU reads them as one attribute.
struct MeshVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Vec2 uv{0.f};
    float occlusion = 1;           // 1 open, towards 0 in corners: scales the light from the sky
    float layer = 0;               // the layer of the material's texture array (a merged block)
    uint32_t color = 0xffffffffu;  // RGBA8, R in the lowest byte; multiplied with the material
};

class Mesh : public Resource {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles; front faces wind clockwise seen from outside
    uint64_t version = 1;           // bump after editing vertices or indices
    // A merged mesh's parts, in the order of their indices: the renderer leaves out the parts
    // of a wide block that are out of view (or out of the sun's shadow map). Empty: one piece.
    struct Piece {
        uint32_t firstIndex = 0, indexCount = 0;
        Vec3 center{0.f};  // bounding sphere, in the mesh's space
        float radius = 0;
    };
    std::vector<Piece> pieces;

    // A shared primitive by name ("box", "sphere", "capsule", "cylinder", "plane"), or null.
    static std::shared_ptr<Mesh> primitive(std::string_view name);

    // A copy with texture coordinates in metres for a mesh drawn at `scale` (box or cylinder
    // mapping; see UvMapping). Shared: the same source, scale and mapping give the same copy while
    // it is in use. The source itself for UvMapping::Mesh.
    static std::shared_ptr<Mesh> mapped(const std::shared_ptr<Mesh>& source, Vec3 scale, UvMapping mapping);

    struct Part {
        const Mesh* mesh = nullptr;
        Mat4 transform{1.f};  // into the merged mesh's space
        Color color = Color::white();
        UvMapping mapping = UvMapping::Mesh;
        Vec3 scale{1.f};      // the part's scale in the world, for box and cylinder mapping
        Vec4 uvTransform{1, 1, 0, 0};  // then uv * xy + zw (the material's tiling)
        float layer = 0;      // the texture array layer its vertices read
    };
    // Corner darkening baked while merging: each vertex looks around its normal for the boxes
    // bounding the occluders within `radius` metres. A box part's face is first cut a radius in
    // from each edge that meets an occluder, so the darkening has vertices to live on.
    struct Occlusion {
        float strength = 0;                          // 0: none; 1: a fully closed corner is black
        float radius = 1.5f;
        const std::vector<Part>* occluders = nullptr;  // default: the merged parts themselves
        // The result's darkening worked out before (see darkening_bake.h): the cut of each
        // part (MergeInfo::cuts) and one value a vertex, used instead of looking around each
        // part and vertex when the merge comes out in the shape it was baked for (`bakedShape`)
        // with as many vertices; otherwise all of it is worked out.
        const std::vector<uint32_t>* bakedCuts = nullptr;
        const std::vector<float>* baked = nullptr;
        uint64_t bakedShape = 0;
    };
    struct MergeInfo {
        uint64_t shape = 0;          // the number of vertices of each part after its cuts, as a digest
        bool fromBake = false;       // the cuts and darkening came from the bake
        std::vector<uint32_t> cuts;  // per part with a mesh: the edges its faces were cut by (a mask)
    };
    // One mesh holding every part, with each part's colour, tiling and texture layer baked into
    // its vertices.
    static std::shared_ptr<Mesh> merge(const std::vector<Part>& parts, const Occlusion& occlusion, MergeInfo* info = nullptr);
    static std::shared_ptr<Mesh> merge(const std::vector<Part>& parts) { return merge(parts, Occlusion()); }

    // Axis-aligned bounds of the vertices (zero for an empty mesh), kept until `version` changes.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

private:
    void updateBounds() const;
    mutable Vec3 boundsMin_{0.f}, boundsMax_{0.f};
    mutable uint64_t boundsVersion_ = 0;
};

uint32_t packColor(const Color& c);

}  // namespace engine
