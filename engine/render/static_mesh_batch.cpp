#include "engine/render/static_mesh_batch.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/darkening_bake.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture_layers.h"

namespace engine {

namespace {
Vec3 worldScaleOf(const Mat4& m) { return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}; }
bool gDarkenCorners = true;

// The layers of one texture array the renderer samples; far more than a block ever uses, and
// within what every GL ES 3 driver takes (256).
constexpr size_t kMaxLayers = 64;

// The white layer of the untextured parts.
const std::shared_ptr<Texture>& whiteTexture() {
    static const auto white = Texture::fromPixels(1, 1, {255, 255, 255, 255});
    return white;
}

// One material per list of layers, shared by the blocks that use the same textures (so their
// texture array is made once) while any of them is alive.
std::shared_ptr<Material> layeredMaterial(const std::vector<std::shared_ptr<Texture>>& layers) {
    static std::vector<std::weak_ptr<Material>> made;
    std::erase_if(made, [](const std::weak_ptr<Material>& m) { return m.expired(); });
    for (const auto& weak : made)
        if (auto m = weak.lock(); m->layers == layers) return m;
    auto m = std::make_shared<Material>();
    m->layers = layers;
    made.push_back(m);
    return m;
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void StaticMeshBatch::setDarkenCorners(bool on) { gDarkenCorners = on; }

void StaticMeshBatch::onStart() {
    struct Used {
        MeshRenderer* renderer;
        std::shared_ptr<Texture> texture;  // its material's, or null (white)
    };
    std::vector<Mesh::Part> parts;
    std::vector<Used> used;
    Mat4 toLocal = transform().worldToLocal();
    std::vector<std::shared_ptr<Mesh>> keep;  // the parts' meshes stay alive while merging
    for (MeshRenderer* r : gameObject().componentsInChildren<MeshRenderer>()) {
        // Left as they are: loose textures, unlit and decal parts, and blocks merged already.
        if (!r->enabled() || r->texture || r->unlit || (r->material && (r->material->decal || !r->material->layers.empty())))
            continue;
        auto m = r->resolvedMesh();
        if (!m) continue;
        keep.push_back(m);
        Mat4 world = r->transform().localToWorld();
        Mesh::Part part{m.get(), toLocal * world, r->color, UvMapping::Mesh, worldScaleOf(world)};
        if (const Material* mat = r->material.get()) {
            // The material's colour and tiling go into the vertices, as its texture goes into
            // a layer: every part of the block draws in one call.
            part.color = times(part.color, mat->color);
            part.mapping = mat->mapping;
            part.uvTransform = {1.f / mat->tileSize.x, 1.f / mat->tileSize.y, mat->tileOffset.x / mat->tileSize.x,
                                mat->tileOffset.y / mat->tileSize.y};
        }
        parts.push_back(part);
        used.push_back({r, r->material ? r->material->texture : nullptr});
    }
    if (used.size() < 2) return;

    // The layers, white first when a part has no texture, then by resource path: blocks with
    // the same textures share one array.
    std::vector<std::shared_ptr<Texture>> layers;
    for (const Used& u : used) {
        const auto& t = u.texture ? u.texture : whiteTexture();
        if (std::find(layers.begin(), layers.end(), t) == layers.end()) layers.push_back(t);
    }
    std::sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) {
        if ((a == whiteTexture()) != (b == whiteTexture())) return a == whiteTexture();
        return a->resourcePath() < b->resourcePath();
    });
    // One mesh per kMaxLayers textures (one, unless a block has more textures than that).
    auto chunkLayers = [&](size_t chunk) {
        return std::vector<std::shared_ptr<Texture>>(layers.begin() + std::ptrdiff_t(chunk * kMaxLayers),
                                                     layers.begin() + std::ptrdiff_t(std::min(layers.size(), (chunk + 1) * kMaxLayers)));
    };
    std::vector<LayerSize> sizes;
    for (size_t chunk = 0; chunk * kMaxLayers < layers.size(); ++chunk) sizes.push_back(layerSize(chunkLayers(chunk)));
    std::map<size_t, std::vector<Mesh::Part>> meshes;
    for (size_t i = 0; i < used.size(); ++i) {
        const auto& t = used[i].texture ? used[i].texture : whiteTexture();
        size_t layer = size_t(std::find(layers.begin(), layers.end(), t) - layers.begin());
        Mesh::Part& p = parts[i];
        p.layer = float(layer % kMaxLayers);
        // A texture repeated across its layer is read at its own scale.
        Vec2 k = Vec2(layerRepeats(*t, sizes[layer / kMaxLayers]));
        p.uvTransform /= Vec4(k, k);
        meshes[layer / kMaxLayers].push_back(p);
    }

    Mesh::Occlusion occ;
    occ.strength = gDarkenCorners ? std::clamp(occlusion, 0.f, 1.f) : 0.f;
    occ.radius = occlusionRadius;
    occ.occluders = &parts;
    // The darkening baked for this block (darkening_bake.h), or, when baking, handed in.
    const bool darken = occ.strength > 0 && occ.radius > 0;
    DarkeningBakes* bakes = darken ? &world().system<DarkeningBakes>() : nullptr;
    const std::string path = bakes ? World::pathOf(gameObject()) : std::string();
    const DarkeningBake::Block* baked = bakes && !bakes->recording() ? bakes->find(world(), path) : nullptr;
    if (baked && baked->meshes.size() != meshes.size()) baked = nullptr;
    DarkeningBake::Block made{path, {}};
    fromBake_ = darken && baked;
    for (const Used& u : used) u.renderer->setEnabled(false);
    size_t index = 0;
    for (const auto& [chunk, chunkParts] : meshes) {
        auto& own = gameObject().addComponent<MeshRenderer>();
        if (baked) {
            occ.bakedCuts = &baked->meshes[index].cuts;
            occ.baked = &baked->meshes[index].values;
            occ.bakedShape = baked->meshes[index].shape;
        }
        Mesh::MergeInfo info;
        own.customMesh = Mesh::merge(chunkParts, occ, &info);
        // The sun's shadow needs no cuts: the parts as they are cast the same shadow.
        if (darken) own.shadowMesh = Mesh::merge(chunkParts);
        fromBake_ = fromBake_ && info.fromBake;
        if (bakes && bakes->recording()) {
            DarkeningBake::Mesh m{info.shape, std::move(info.cuts), {}};
            for (const MeshVertex& v : own.customMesh->vertices) m.values.push_back(v.occlusion);
            made.meshes.push_back(std::move(m));
        }
        ++index;
        auto ownLayers = chunkLayers(chunk);
        if (ownLayers.size() > 1 || ownLayers[0] != whiteTexture()) own.material = layeredMaterial(ownLayers);
    }
    merged_ = int(used.size());
    if (bakes && bakes->recording()) bakes->record(std::move(made));
    if (baked && !fromBake_) Log::debug(fmt::format("corner darkening: {} no longer has the shape it was baked in; worked out now", path));
}

}  // namespace engine
