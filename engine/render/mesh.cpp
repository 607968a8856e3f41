#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

uint32_t packColor(const Color& c) {
    auto b = [](float v) { return std::isnan(v) ? 0u : uint32_t(math::clamp01(v) * 255.f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

namespace {

// Adds a triangle so that it faces along `outward` (clockwise seen from that side).
void addTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    // With cross((b-a),(c-a)) along the outward normal, a left-handed view sees the
    // triangle clockwise.
    if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A face around `center` spanning +-u and +-v, cut at the given fractions (0 and 1 included)
// across each; uv 0..1 across it.
void addGrid(Mesh& m, Vec3 center, Vec3 u, Vec3 v, Vec3 normal, const std::vector<float>& cu, const std::vector<float>& cv) {
    uint32_t base = uint32_t(m.vertices.size());
    for (float b : cv)
        for (float a : cu) m.vertices.push_back({center + u * (2 * a - 1) + v * (2 * b - 1), normal, {a, b}});
    uint32_t row = uint32_t(cu.size());
    for (size_t j = 0; j + 1 < cv.size(); ++j)
        for (size_t i = 0; i + 1 < cu.size(); ++i) {
            uint32_t c = base + uint32_t(j) * row + uint32_t(i);
            addTri(m, c, c + 1, c + row + 1);
            addTri(m, c, c + row + 1, c + row);
        }
}

std::vector<float> evenCuts(int n) {
    std::vector<float> c;
    for (int i = 0; i <= n; ++i) c.push_back(float(i) / float(n));
    return c;
}

// Where a face of the unit box is cut across its two in-plane axes (fractions, 0 and 1 included).
// Faces go -x, +x, -y, +y, -z, +z; a face across axis a spans axes (a + 1) % 3 and (a + 2) % 3.
struct FaceCuts {
    std::vector<float> u = evenCuts(1), v = evenCuts(1);
};

std::shared_ptr<Mesh> makeBox(const FaceCuts (&cuts)[6]) {
    auto m = std::make_shared<Mesh>();
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        int a = f / 2;
        Vec3 n = axes[a] * (f % 2 ? 1.f : -1.f);
        addGrid(*m, n * 0.5f, axes[(a + 1) % 3] * 0.5f, axes[(a + 2) % 3] * 0.5f, n, cuts[f].u, cuts[f].v);
    }
    return m;
}

std::shared_ptr<Mesh> makeBox() {
    const FaceCuts whole[6];
    return makeBox(whole);
}

// 10 x 10 cells so point lights and fog shade it smoothly.
std::shared_ptr<Mesh> makePlane() {
    auto m = std::make_shared<Mesh>();
    addGrid(*m, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0}, evenCuts(10), evenCuts(10));
    return m;
}

// A surface of revolution about y: rings of (radius, y, normal) profile points.
struct ProfilePoint {
    float r, y;
    Vec2 n;  // (radial, y) normal
};
void addLathe(Mesh& m, const std::vector<ProfilePoint>& prof, int segments) {
    uint32_t base = uint32_t(m.vertices.size());
    for (size_t i = 0; i < prof.size(); ++i)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * math::kPi * s / segments;
            Vec3 dir{std::sin(a), 0, std::cos(a)};
            MeshVertex v;
            v.position = dir * prof[i].r + Vec3(0, prof[i].y, 0);
            v.normal = glm::normalize(dir * prof[i].n.x + Vec3(0, prof[i].n.y, 0));
            v.uv = {s / float(segments), float(i) / float(prof.size() - 1)};
            m.vertices.push_back(v);
        }
    uint32_t row = uint32_t(segments + 1);
    for (size_t i = 0; i + 1 < prof.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + uint32_t(i) * row + uint32_t(s);
            if (prof[i].r < 1e-6f && prof[i + 1].r < 1e-6f) continue;
            addTri(m, a, a + 1, a + row + 1);
            addTri(m, a, a + row + 1, a + row);
        }
}

std::shared_ptr<Mesh> makeSphereLike(float halfCylinder) {
    // Sphere of radius 0.5 split at the equator and pushed apart by halfCylinder (capsule).
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> prof;
    const int rings = 8;
    for (int i = 0; i <= rings; ++i) {  // bottom hemisphere, south pole up to equator
        float t = -math::kPi / 2 + (math::kPi / 2) * i / rings;
        prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t) - halfCylinder, {std::cos(t), std::sin(t)}});
    }
    for (int i = 0; i <= rings; ++i) {  // top hemisphere
        float t = (math::kPi / 2) * i / rings;
        prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t) + halfCylinder, {std::cos(t), std::sin(t)}});
    }
    addLathe(*m, prof, 24);
    return m;
}

std::shared_ptr<Mesh> makeCylinder() {
    auto m = std::make_shared<Mesh>();
    addLathe(*m, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, 24);
    for (float s : {-1.f, 1.f}) {  // caps
        uint32_t c = uint32_t(m->vertices.size());
        m->vertices.push_back({{0, s, 0}, {0, s, 0}, {0.5f, 0.5f}});
        for (int i = 0; i <= 24; ++i) {
            float a = 2 * math::kPi * i / 24;
            m->vertices.push_back({{0.5f * std::sin(a), s, 0.5f * std::cos(a)}, {0, s, 0},
                                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
        }
        for (uint32_t i = 0; i < 24; ++i) addTri(*m, c, c + 1 + i, c + 2 + i);
    }
    return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::primitive(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m;
    if (name == "box") m = makeBox();
    else if (name == "sphere") m = makeSphereLike(0);
    else if (name == "capsule") m = makeSphereLike(0.5f);
    else if (name == "cylinder") m = makeCylinder();
    else if (name == "plane") m = makePlane();
    if (m) cache.emplace(std::string(name), m);
    return m;
}

namespace {

// Texture coordinates in metres of a vertex of a mesh with bounds from `lo` of size `size`,
// drawn at `scale` (see UvMapping). Each face reads left to right seen from outside, up is up.
Vec2 mappedUv(const MeshVertex& v, Vec3 lo, Vec3 size, Vec3 scale, UvMapping mapping) {
    Vec3 p = (v.position - lo) * scale, s = size * scale;
    Vec3 n = v.normal, a = glm::abs(n);
    if (mapping == UvMapping::Cylinder && a.y < 0.7f)  // the mesh's u goes once around
        return {v.uv.x * math::kPi * 0.5f * (s.x + s.z), p.y};
    if (a.y >= a.x && a.y >= a.z) return {p.x, n.y > 0 ? p.z : s.z - p.z};
    if (a.x >= a.z) return {n.x > 0 ? p.z : s.z - p.z, p.y};
    return {n.z > 0 ? s.x - p.x : p.x, p.y};
}

Vec3 scaleOf(const Mat4& m) { return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}; }

// A box around an occluding part, for the occlusion rays.
struct OccluderBox {
    Mat4 toLocal;       // merged space into the part's mesh space
    Vec3 lo, hi;        // the part mesh's bounds
    Vec3 worldLo, worldHi;
    const Mesh* mesh;
    Mat4 transform;
};

// Distance along `dir` (unit, merged space) from the ray's origin to the box, or a negative
// number for none; `lo` is the origin already taken into the box's mesh space.
float hitBox(const OccluderBox& b, Vec3 lo, Vec3 dir, float maxT) {
    Vec3 d = Vec3(b.toLocal * Vec4(dir, 0.f));
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (lo[i] < b.lo[i] - 1e-4f || lo[i] > b.hi[i] + 1e-4f) return -1;
            continue;
        }
        float ta = (b.lo[i] - lo[i]) / d[i], tb = (b.hi[i] - lo[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return -1;
    }
    return t0;
}

// Directions over the hemisphere around +y, denser towards the pole (cosine weighted).
constexpr int kHemisphereRays = 16;
const std::vector<Vec3>& hemisphere() {
    static const std::vector<Vec3> dirs = [] {
        std::vector<Vec3> d;
        const int n = kHemisphereRays;
        for (int i = 0; i < n; ++i) {
            float r = std::sqrt((i + 0.5f) / n), a = 2.39996323f * float(i);  // golden angle
            d.push_back({r * std::cos(a), std::sqrt(std::max(0.f, 1 - r * r)), r * std::sin(a)});
        }
        return d;
    }();
    return dirs;
}

// How open the point is: 1 with nothing around, less the more of the hemisphere over `n` the
// occluders cover (nearer ones count more).
float openness(Vec3 p, Vec3 n, const std::vector<const OccluderBox*>& near, float radius, float strength) {
    Vec3 t = std::abs(n.y) < 0.9f ? glm::normalize(glm::cross(n, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
    Vec3 b = glm::cross(n, t);
    Vec3 o = p + n * 0.01f;
    // The nearest hit of each ray, box by box: a box takes the origin into its space once.
    const std::vector<Vec3>& hemi = hemisphere();
    Vec3 dirs[kHemisphereRays];
    float nearest[kHemisphereRays];
    for (int i = 0; i < kHemisphereRays; ++i) {
        const Vec3& h = hemi[size_t(i)];
        dirs[i] = t * h.x + n * h.y + b * h.z;
        nearest[i] = -1;
    }
    for (const OccluderBox* box : near) {
        const Vec3 local = Vec3(box->toLocal * Vec4(o, 1.f));
        for (int i = 0; i < kHemisphereRays; ++i) {
            float d = hitBox(*box, local, dirs[i], radius);
            if (d >= 0 && (nearest[i] < 0 || d < nearest[i])) nearest[i] = d;
        }
    }
    float shut = 0;
    for (int i = 0; i < kHemisphereRays; ++i)
        if (nearest[i] >= 0) shut += 1 - nearest[i] / radius;
    return 1 - strength * shut / float(hemi.size());
}

// Fractions across a face side of `metres` to cut it at: its ends, and, by an end that meets an
// occluder, the occlusion radius in from it (the darkening fades out across that band).
std::vector<float> edgeCuts(float metres, float radius, bool nearLow, bool nearHigh) {
    std::vector<float> in;
    if (metres > 1e-4f)
        if (radius / metres < 0.4f) in.push_back(radius / metres);
    std::vector<float> c{0.f};
    if (nearLow) c.insert(c.end(), in.begin(), in.end());
    if (nearHigh)
        for (size_t i = in.size(); i-- > 0;)
            if (!nearLow || 1 - in[i] > c.back() + 0.02f) c.push_back(1 - in[i]);
    c.push_back(1.f);
    return c;
}

// Whether an occluder meets the strip of a box part's face by one of its edges: the part of
// the face within `radius` of that edge, lifted `radius` off it, away from the edge's ends. `face` as in FaceCuts; `axis`
// the in-plane axis across that edge, `high` its +0.5 end.
bool edgeMeetsOccluder(const Mat4& transform, Vec3 extent, int face, int axis, bool high, float radius,
                       const std::vector<const OccluderBox*>& near) {
    int a = face / 2;
    float s = face % 2 ? 1.f : -1.f;
    Vec3 lo(-0.5f), hi(0.5f);
    lo[a] = hi[a] = 0.5f * s;
    float lift = radius / std::max(extent[a], 1e-4f);
    (s > 0 ? hi[a] : lo[a]) += s * lift;
    float in = std::min(radius / std::max(extent[axis], 1e-4f), 1.f);
    if (high) lo[axis] = 0.5f - in;
    else hi[axis] = -0.5f + in;
    // Along the edge, only its middle: what touches the edge's ends only (the ground under a
    // wall's side edge) darkens across the other edge instead.
    int along = 3 - a - axis;
    float trim = std::min(radius / std::max(extent[along], 1e-4f), 0.45f);
    lo[along] = -0.5f + trim;
    hi[along] = 0.5f - trim;
    Vec3 wlo(1e30f), whi(-1e30f);
    for (int c = 0; c < 8; ++c) {
        Vec3 w = Vec3(transform * Vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
    }
    for (const OccluderBox* o : near)
        if (glm::all(glm::lessThanEqual(o->worldLo, whi + 0.01f)) && glm::all(glm::greaterThanEqual(o->worldHi, wlo - 0.01f)))
            return true;
    return false;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::mapped(const std::shared_ptr<Mesh>& source, Vec3 scale, UvMapping mapping) {
    if (!source || mapping == UvMapping::Mesh) return source;
    struct Entry {
        std::weak_ptr<Mesh> source, copy;
        uint64_t version;
        UvMapping mapping;
        glm::ivec3 mm;
    };
    static std::vector<Entry> cache;
    // The scale in thousandths, each held in the int range (an object scaled by 1e30 or NaN).
    const Vec3 milli = glm::round(glm::abs(scale) * 1000.f);
    const glm::ivec3 mm(math::saturatingInt(milli.x), math::saturatingInt(milli.y), math::saturatingInt(milli.z));
    for (auto it = cache.begin(); it != cache.end();) {
        auto src = it->source.lock();
        auto copy = it->copy.lock();
        if (!src || !copy) {
            it = cache.erase(it);
            continue;
        }
        if (src == source && it->version == source->version && it->mapping == mapping && it->mm == mm) return copy;
        ++it;
    }
    auto out = std::make_shared<Mesh>(*source);
    out->version = 1;
    out->boundsVersion_ = 0;
    Vec3 lo = source->boundsMin(), size = source->boundsMax() - lo;
    for (MeshVertex& v : out->vertices) v.uv = mappedUv(v, lo, size, glm::abs(scale), mapping);
    cache.push_back({source, out, source->version, mapping, mm});
    return out;
}

std::shared_ptr<Mesh> Mesh::merge(const std::vector<Part>& parts, const Occlusion& occlusion, MergeInfo* info) {
    auto out = std::make_shared<Mesh>();
    const Mesh* box = primitive("box").get();
    const bool bake = occlusion.strength > 0 && occlusion.radius > 0;
    // With a bake, the cuts and the darkening are read, not worked out (see below for a bake
    // that no longer fits).
    size_t drawnParts = 0;
    for (const Part& p : parts) drawnParts += p.mesh != nullptr;
    const bool fromBake = bake && occlusion.baked && occlusion.bakedCuts && occlusion.bakedCuts->size() == drawnParts;

    std::vector<OccluderBox> occluders;
    if (bake && !fromBake)
        for (const Part& o : occlusion.occluders ? *occlusion.occluders : parts) {
            if (!o.mesh || o.mesh->vertices.empty()) continue;
            OccluderBox b{glm::inverse(o.transform), o.mesh->boundsMin(), o.mesh->boundsMax(), Vec3(1e30f), Vec3(-1e30f),
                          o.mesh, o.transform};
            for (int c = 0; c < 8; ++c) {
                Vec3 corner{c & 1 ? b.hi.x : b.lo.x, c & 2 ? b.hi.y : b.lo.y, c & 4 ? b.hi.z : b.lo.z};
                Vec3 w = Vec3(o.transform * Vec4(corner, 1.f));
                b.worldLo = glm::min(b.worldLo, w);
                b.worldHi = glm::max(b.worldHi, w);
            }
            occluders.push_back(b);
        }

    // Each part's vertices and the occluders near it; their darkening comes after all of them.
    struct Span {
        size_t first, count;
        std::vector<const OccluderBox*> near;
    };
    std::vector<Span> spans;
    std::vector<uint32_t> cutMasks;
    uint64_t shape = 1469598103934665603ull;
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        const Mesh* src = p.mesh;
        Vec3 lo = src->boundsMin(), size = src->boundsMax() - lo;
        std::vector<const OccluderBox*> near;
        if (bake && !fromBake) {
            Vec3 partLo(1e30f), partHi(-1e30f);
            for (int c = 0; c < 8; ++c) {
                Vec3 corner = lo + size * Vec3(c & 1 ? 1 : 0, c & 2 ? 1 : 0, c & 4 ? 1 : 0);
                Vec3 w = Vec3(p.transform * Vec4(corner, 1.f));
                partLo = glm::min(partLo, w);
                partHi = glm::max(partHi, w);
            }
            for (const OccluderBox& o : occluders) {
                if (o.mesh == p.mesh && o.transform == p.transform) continue;  // a part does not shade itself
                if (glm::any(glm::lessThan(o.worldHi + occlusion.radius, partLo)) ||
                    glm::any(glm::greaterThan(o.worldLo - occlusion.radius, partHi)))
                    continue;
                near.push_back(&o);
            }
        }
        // A box's faces are cut by the edges where they meet a neighbour, so that the darkening
        // has vertices to live on; edges with nothing by them stay whole. Bit 4 f + k of the
        // mask: face f's edge k (low and high across its first axis, then its second).
        uint32_t mask = 0;
        if (fromBake) {
            mask = (*occlusion.bakedCuts)[cutMasks.size()];
        } else if (bake && src == box && !near.empty()) {
            Vec3 extent = scaleOf(p.transform);
            for (int f = 0; f < 6; ++f) {
                int ua = (f / 2 + 1) % 3, va = (f / 2 + 2) % 3;
                const int axes[4] = {ua, ua, va, va};
                for (int k = 0; k < 4; ++k)
                    if (edgeMeetsOccluder(p.transform, extent, f, axes[k], k % 2 == 1, occlusion.radius, near)) mask |= 1u << (4 * f + k);
            }
        }
        cutMasks.push_back(mask);
        std::shared_ptr<Mesh> cut;
        if (mask != 0 && src == box) {
            Vec3 extent = scaleOf(p.transform);
            FaceCuts cuts[6];
            for (int f = 0; f < 6; ++f) {
                int ua = (f / 2 + 1) % 3, va = (f / 2 + 2) % 3;
                auto bit = [&](int k) { return (mask >> (4 * f + k)) & 1u; };
                cuts[f].u = edgeCuts(extent[ua], occlusion.radius, bit(0), bit(1));
                cuts[f].v = edgeCuts(extent[va], occlusion.radius, bit(2), bit(3));
            }
            cut = makeBox(cuts);
        }
        const Mesh& m = cut ? *cut : *src;

        uint32_t base = uint32_t(out->vertices.size());
        const uint32_t firstIndex = uint32_t(out->indices.size());
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        // A mirroring transform flips the winding; swap to keep front faces clockwise.
        bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0;
        for (MeshVertex v : m.vertices) {
            if (p.mapping != UvMapping::Mesh) v.uv = mappedUv(v, lo, size, p.scale, p.mapping);
            v.uv = v.uv * Vec2(p.uvTransform.x, p.uvTransform.y) + Vec2(p.uvTransform.z, p.uvTransform.w);
            v.layer = p.layer;
            v.position = Vec3(p.transform * Vec4(v.position, 1.f));
            v.normal = math::normalize(nm * v.normal);
            Color vc{(v.color & 0xff) / 255.f, ((v.color >> 8) & 0xff) / 255.f, ((v.color >> 16) & 0xff) / 255.f,
                     (v.color >> 24) / 255.f};
            v.color = packColor({vc.r * p.color.r, vc.g * p.color.g, vc.b * p.color.b, vc.a * p.color.a});
            out->vertices.push_back(v);
        }
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            if (mirrored) std::swap(b, c);
            out->indices.insert(out->indices.end(), {base + a, base + b, base + c});
        }
        const uint32_t count = uint32_t(m.vertices.size());
        for (int i = 0; i < 4; ++i) shape = (shape ^ ((count >> (8 * i)) & 0xff)) * 1099511628211ull;
        Vec3 plo(1e30f), phi(-1e30f);
        for (size_t i = base; i < out->vertices.size(); ++i) {
            plo = glm::min(plo, out->vertices[i].position);
            phi = glm::max(phi, out->vertices[i].position);
        }
        if (count > 0)
            out->pieces.push_back({firstIndex, uint32_t(out->indices.size()) - firstIndex, (plo + phi) * 0.5f, glm::length(phi - plo) * 0.5f});
        spans.push_back({base, count, std::move(near)});
    }

    if (fromBake) {
        // A bake that does not fit what its cuts made (another primitive, parts of another size)
        // is set aside: the merge works it all out instead.
        if (occlusion.baked->size() != out->vertices.size() || occlusion.bakedShape != shape) {
            Occlusion fresh = occlusion;
            fresh.baked = nullptr;
            fresh.bakedCuts = nullptr;
            return merge(parts, fresh, info);
        }
        for (size_t i = 0; i < out->vertices.size(); ++i) out->vertices[i].occlusion = (*occlusion.baked)[i];
    } else if (bake) {
        for (const Span& sp : spans) {
            if (sp.near.empty()) continue;
            for (size_t i = sp.first; i < sp.first + sp.count; ++i) {
                MeshVertex& v = out->vertices[i];
                v.occlusion *= openness(v.position, v.normal, sp.near, occlusion.radius, occlusion.strength);
            }
        }
    }
    if (info) {
        info->shape = shape;
        info->fromBake = fromBake;
        info->cuts = std::move(cutMasks);
    }
    return out;
}

void Mesh::updateBounds() const {
    if (boundsVersion_ == version && boundsVersion_ != 0) return;
    boundsMin_ = boundsMax_ = vertices.empty() ? Vec3(0.f) : vertices[0].position;
    for (const auto& v : vertices) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
    boundsVersion_ = version;
}

Vec3 Mesh::boundsMin() const {
    updateBounds();
    return boundsMin_;
}
Vec3 Mesh::boundsMax() const {
    updateBounds();
    return boundsMax_;
}

}  // namespace engine
