/*
 * Picks the mesh to draw in two steps: resolvedMesh chooses the source, and drawnMesh swaps a
 * primitive for a copy with remapped texture coordinates when the material asks for one,
 * remembering that copy between calls.
 */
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

std::shared_ptr<Mesh> MeshRenderer::drawnMesh(const Vec3& worldScale) const {
    auto m = resolvedMesh();
    UvMapping as = material ? material->mapping : UvMapping::Mesh;
    if (!m || as == UvMapping::Mesh) return m;
    // Merged meshes carry their mapping already.
    if (m == customMesh) return m;
    // Scale is compared with the one the copy was built for: from 2, 2.0005 keeps it and 2.002
    // replaces it. Holding mappedFrom_ keeps the source alive, so its address can't be reused by
    // another mesh.
    if (m != mappedFrom_ || as != mappedAs_ || glm::any(glm::greaterThan(glm::abs(worldScale - mappedScale_), Vec3(1e-3f))) ||
        !mapped_) {
        mapped_ = Mesh::mapped(m, worldScale, as);
        mappedFrom_ = m;
        mappedScale_ = worldScale;
        mappedAs_ = as;
    }
    return mapped_;
}

}  // namespace engine
