// The corner darkening bake (data/Scenes/*.darkening): any bytes either read back as a bake
// that writes out to the same bytes, or are refused; a bake that reads back is put on a merge
// of two boxes, which takes its cuts and values only where they fit.
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/darkening_bake.h"
#include "engine/render/mesh.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    engine::DarkeningBake bake;
    std::string why;
    const std::string_view bytes = fuzz::text(data, size);
    if (!engine::decodeDarkeningBake(bytes, bake, why)) return 0;
    if (engine::encodeDarkeningBake(bake) != bytes) std::abort();
    auto box = engine::Mesh::primitive("box");
    const std::vector<engine::Mesh::Part> parts = {
        {box.get(), glm::scale(engine::Mat4(1.f), engine::Vec3(6, 1, 6))},
        {box.get(), glm::translate(engine::Mat4(1.f), engine::Vec3(0, 1, 0))},
    };
    for (const auto& block : bake.blocks)
        for (const auto& m : block.meshes) {
            engine::Mesh::Occlusion occ;
            occ.strength = 0.7f;
            occ.bakedCuts = &m.cuts;
            occ.baked = &m.values;
            occ.bakedShape = m.shape;
            engine::Mesh::MergeInfo info;
            auto merged = engine::Mesh::merge(parts, occ, &info);
            for (const auto& v : merged->vertices)
                if (!(v.occlusion >= 0 && v.occlusion <= 1)) std::abort();
        }
    return 0;
}
