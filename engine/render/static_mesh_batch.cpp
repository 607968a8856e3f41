#include "engine/render/static_mesh_batch.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void StaticMeshBatch::onStart() {
    std::vector<Mesh::Part> parts;
    std::vector<MeshRenderer*> used;
    Mat4 toLocal = transform().worldToLocal();
    std::vector<std::shared_ptr<Mesh>> keep;  // the parts' meshes stay alive while merging
    for (MeshRenderer* r : gameObject().componentsInChildren<MeshRenderer>()) {
        if (!r->enabled() || r->texture || r->unlit) continue;
        auto m = r->resolvedMesh();
        if (!m) continue;
        keep.push_back(m);
        parts.push_back({m.get(), toLocal * r->transform().localToWorld(), r->color});
        used.push_back(r);
    }
    if (used.size() < 2) return;
    auto merged = Mesh::merge(parts);
    for (MeshRenderer* r : used) r->setEnabled(false);
    auto& own = gameObject().addComponent<MeshRenderer>();
    own.customMesh = std::move(merged);
    merged_ = int(used.size());
}

}  // namespace engine
