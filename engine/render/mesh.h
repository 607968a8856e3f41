#pragma once
// Triangle meshes held on the CPU; the renderer uploads each once and again when `version`
// changes. Primitives (box, sphere, capsule, cylinder, plane) are shared instances sized like
// the usual unit primitives: box 1 m cube, sphere 1 m diameter, capsule 2 m tall 1 m wide,
// cylinder 2 m tall 1 m wide, plane 10 m x 10 m facing up. A static block of many parts can be
// merged into one mesh (Mesh::merge) to draw it with one call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"

namespace engine {

struct MeshVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Vec2 uv{0.f};
    uint32_t color = 0xffffffffu;  // RGBA8, R in the lowest byte; multiplied with the material
};

class Mesh : public Resource {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles; front faces wind clockwise seen from outside
    uint64_t version = 1;           // bump after editing vertices or indices

    // A shared primitive by name ("box", "sphere", "capsule", "cylinder", "plane"), or null.
    static std::shared_ptr<Mesh> primitive(std::string_view name);

    struct Part {
        const Mesh* mesh = nullptr;
        Mat4 transform{1.f};  // into the merged mesh's space
        Color color = Color::white();
    };
    // One mesh holding every part, with each part's colour baked into its vertices.
    static std::shared_ptr<Mesh> merge(const std::vector<Part>& parts);

    // Axis-aligned bounds of the vertices (zero for an empty mesh).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

uint32_t packColor(const Color& c);

}  // namespace engine
