#include "engine/render/mesh_renderer.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

std::shared_ptr<Mesh> MeshRenderer::resolvedMesh() const {
    if (customMesh) return customMesh;
    auto m = Mesh::primitive(mesh);
    if (!m && warnedFor_ != mesh) {
        warnedFor_ = mesh;
        Log::warning(fmt::format("{}: MeshRenderer.mesh: unknown primitive '{}' (box, sphere, capsule, cylinder, plane)",
                                 World::pathOf(gameObject()), mesh));
    }
    return m;
}

}  // namespace engine
