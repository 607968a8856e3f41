// Small opaque meshes drawn in groups (see SmallBatch in renderer_impl.h). The item's model
// matrix, colour and tiling go into the group's vertices exactly as the mesh shader applies
// them (the normal through the normal matrix, not renormalised), so a group draws what its
// members would.
#include <cstring>

#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"

namespace engine {

namespace {

// FNV-1a over a value's bytes.
template <class T>
void mix(uint64_t& h, const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

// An item that fails this test stays in the list as its own draw. The null check on the source
// comes first, since the size test reads through it.
bool batchable(const DrawItem& it) {
    return it.source && !it.decal && !it.blended && it.source->vertices.size() <= SmallBatch::kMaxVertices;
}

// Red sits in the lowest byte and alpha in the highest: 0xff0000ff unpacks to red 1, green 0, blue
// 0, alpha 1.
Color unpack(uint32_t c) {
    return {float(c & 0xff) / 255.f, float((c >> 8) & 0xff) / 255.f, float((c >> 16) & 0xff) / 255.f, float(c >> 24) / 255.f};
}

void append(Mesh& out, const DrawItem& it) {
    const Mesh& m = *it.source;
    // Taken before any vertex is added: with 24 vertices already in the group, the member's index
    // 3 becomes 27.
    const uint32_t base = uint32_t(out.vertices.size());
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    for (MeshVertex v : m.vertices) {
        v.position = Vec3(it.model * Vec4(v.position, 1.f));
        v.normal = nm * v.normal;
        v.uv = v.uv * Vec2(it.uvTransform.x, it.uvTransform.y) + Vec2(it.uvTransform.z, it.uvTransform.w);
        const Color c = unpack(v.color);
        v.color = packColor({c.r * it.color.r, c.g * it.color.g, c.b * it.color.b, c.a * it.color.a});
        out.vertices.push_back(v);
    }
    for (uint32_t i : m.indices) out.indices.push_back(base + i);
}

}  // namespace

// Sorts the batchable items into groups, hashes what each group would hold, rebuilds only the
// meshes whose hash changed, then replaces those items with one per group. Groups persist between
// calls, so an unchanged one keeps its mesh.
void SmallBatch::apply(std::vector<DrawItem>& items, gpu::Cache& cache) {
    for (Group& g : groups) g.used = false;
    members.clear();
    vertexCount.assign(groups.size(), 0);
    kept.clear();
    kept.reserve(items.size());
    for (const DrawItem& it : items) {
        if (!batchable(it)) {
            kept.push_back(it);
            continue;
        }
        const size_t n = it.source->vertices.size();
        // Floor, not truncation, keeps the cells on both sides of zero apart: -0.5 of a cell falls
        // in cell -1, 0.5 in cell 0.
        const glm::ivec2 cell(glm::floor(Vec2(it.center.x, it.center.z) / kCell));
        size_t gi = 0;
        for (int part = 0;; ++part) {
            auto same = [&](const Group& g) {
                return g.texture == it.texture && g.unlit == it.unlit && g.layerBit == it.layerBit && g.cell == cell && g.part == part;
            };
            gi = size_t(std::find_if(groups.begin(), groups.end(), same) - groups.begin());
            if (gi == groups.size()) {
                Group g;
                g.texture = it.texture;
                g.unlit = it.unlit;
                g.layerBit = it.layerBit;
                g.cell = cell;
                g.part = part;
                g.mesh = std::make_shared<Mesh>();
                groups.push_back(std::move(g));
                vertexCount.push_back(0);
            }
            // A full group sends the item on to the next part. An empty group takes it whatever
            // its size, so the loop ends.
            if (vertexCount[gi] + n <= kGroupVertices || vertexCount[gi] == 0) break;
        }
        vertexCount[gi] += n;
        groups[gi].used = true;
        // The pointer leads into `items`, which must stay unchanged until the meshes are built.
        members.push_back({gi, &it});
    }

    inputs.assign(groups.size(), 1469598103934665603ull);
    for (const Member& m : members) {
        uint64_t& h = inputs[m.group];
        mix(h, m.item->source);
        // The version catches a mesh edited in place, whose pointer stays the same.
        mix(h, m.item->source->version);
        mix(h, m.item->model);
        mix(h, m.item->color);
        mix(h, m.item->uvTransform);
    }
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        Group& g = groups[gi];
        if (!g.used || g.inputs == inputs[gi]) continue;
        g.inputs = inputs[gi];
        g.mesh->vertices.clear();
        g.mesh->indices.clear();
        for (const Member& m : members)
            if (m.group == gi) append(*g.mesh, *m.item);
        ++g.mesh->version;
    }

    for (const Group& g : groups) {
        if (!g.used) continue;
        const gpu::MeshBuffers* b = cache.mesh(g.mesh);
        if (!b) continue;
        const Vec3 lo = g.mesh->boundsMin(), hi = g.mesh->boundsMax();
        DrawItem it{};
        it.buffers = it.casts = b;
        it.source = it.castSource = g.mesh.get();
        it.firstIndex = 0;
        it.indexCount = uint32_t(b->indexCount);
        it.texture = g.texture;
        // Model, colour and tiling are neutral because the vertices already carry each member's
        // own.
        it.model = Mat4(1.f);
        it.color = Color::white();
        it.uvTransform = {1, 1, 0, 0};
        it.center = (lo + hi) * 0.5f;
        // Half the box's diagonal: a box of 2 x 4 x 4 has diagonal 6, so radius 3.
        it.radius = glm::length(hi - lo) * 0.5f;
        it.layerBit = g.layerBit;
        it.unlit = g.unlit;
        it.decal = it.blended = false;
        it.distance = 0;
        kept.push_back(it);
    }
    // Erasing shifts the group indices that `members`, `inputs` and `vertexCount` rely on, so it
    // waits until they are done with.
    std::erase_if(groups, [](const Group& g) { return !g.used; });
    items.swap(kept);
}

}  // namespace engine
