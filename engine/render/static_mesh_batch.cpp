/*
 * Replaces eligible renderers under this object with one merged renderer per material. Collection
 * fills parts and used in step, so one index serves both; grouping then splits the parts by
 * material, and merging adds the new renderers here once the originals are disabled.
 */
#include "engine/render/static_mesh_batch.h"

#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {
// Column lengths lose the sign, so an axis mirrored by -2 reports a scale of 2.
Vec3 worldScaleOf(const Mat4& m) { return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}; }
bool gDarkenCorners = true;
}  // namespace

void StaticMeshBatch::setDarkenCorners(bool on) { gDarkenCorners = on; }

void StaticMeshBatch::onStart() {
    std::vector<Mesh::Part> parts;
    std::vector<MeshRenderer*> used;
    Mat4 toLocal = transform().worldToLocal();
    std::vector<std::shared_ptr<Mesh>> keep;  // the parts' meshes stay alive while merging
    for (MeshRenderer* r : gameObject().componentsInChildren<MeshRenderer>()) {
        if (!r->enabled() || r->texture || r->unlit || (r->material && r->material->decal)) continue;
        auto m = r->resolvedMesh();
        if (!m) continue;
        keep.push_back(m);
        Mat4 world = r->transform().localToWorld();
        parts.push_back({m.get(), toLocal * world, r->color, r->material ? r->material->mapping : UvMapping::Mesh,
                         worldScaleOf(world)});
        used.push_back(r);
    }
    // A lone part gains nothing from merging, so it stays enabled and merged_ remains 0.
    if (used.size() < 2) return;
    // One merged mesh per material, in the order the materials first appear.
    std::vector<std::shared_ptr<Material>> order;
    // Parts without a material share the null key. The map sorts by address, hence the separate
    // order list.
    std::map<const Material*, std::vector<Mesh::Part>> groups;
    for (size_t i = 0; i < used.size(); ++i) {
        const auto& mat = used[i]->material;
        if (!groups.count(mat.get())) order.push_back(mat);
        groups[mat.get()].push_back(parts[i]);
    }
    Mesh::Occlusion occ;
    occ.strength = gDarkenCorners ? std::clamp(occlusion, 0.f, 1.f) : 0.f;
    occ.radius = occlusionRadius;
    // Occluders span all groups, so a wall can darken a floor of another material.
    occ.occluders = &parts;
    for (MeshRenderer* r : used) r->setEnabled(false);
    for (const auto& mat : order) {
        auto& own = gameObject().addComponent<MeshRenderer>();
        own.customMesh = Mesh::merge(groups[mat.get()], occ);
        own.material = mat;
    }
    merged_ = int(used.size());
}

}  // namespace engine
