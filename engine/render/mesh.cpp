#include "engine/render/mesh.h"

#include <cmath>
#include <map>

namespace engine {

uint32_t packColor(const Color& c) {
    auto b = [](float v) { return uint32_t(math::clamp01(v) * 255.f + 0.5f); };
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

void addQuad(Mesh& m, Vec3 center, Vec3 u, Vec3 v, Vec3 normal) {
    uint32_t base = uint32_t(m.vertices.size());
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec3 ps[4] = {center - u - v, center + u - v, center + u + v, center - u + v};
    for (int i = 0; i < 4; ++i) m.vertices.push_back({ps[i], normal, uvs[i]});
    addTri(m, base, base + 1, base + 2);
    addTri(m, base, base + 2, base + 3);
}

std::shared_ptr<Mesh> makeBox() {
    auto m = std::make_shared<Mesh>();
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.f, 1.f}) {
            Vec3 n = axes[a] * s;
            Vec3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
            addQuad(*m, n * 0.5f, u, v, n);
        }
    return m;
}

std::shared_ptr<Mesh> makePlane() {
    auto m = std::make_shared<Mesh>();
    const int n = 10;  // 10 x 10 cells so point lights and fog shade it smoothly
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            m->vertices.push_back({{x - 5.f, 0, z - 5.f}, {0, 1, 0}, {x / float(n), z / float(n)}});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t i = uint32_t(z * (n + 1) + x);
            addTri(*m, i, i + 1, i + n + 2);
            addTri(*m, i, i + n + 2, i + n + 1);
        }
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

std::shared_ptr<Mesh> Mesh::merge(const std::vector<Part>& parts) {
    auto out = std::make_shared<Mesh>();
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        uint32_t base = uint32_t(out->vertices.size());
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        // A mirroring transform flips the winding; swap to keep front faces clockwise.
        bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0;
        for (MeshVertex v : p.mesh->vertices) {
            v.position = Vec3(p.transform * Vec4(v.position, 1.f));
            v.normal = math::normalize(nm * v.normal);
            Color vc{(v.color & 0xff) / 255.f, ((v.color >> 8) & 0xff) / 255.f, ((v.color >> 16) & 0xff) / 255.f,
                     (v.color >> 24) / 255.f};
            v.color = packColor({vc.r * p.color.r, vc.g * p.color.g, vc.b * p.color.b, vc.a * p.color.a});
            out->vertices.push_back(v);
        }
        for (size_t i = 0; i + 2 < p.mesh->indices.size(); i += 3) {
            uint32_t a = p.mesh->indices[i], b = p.mesh->indices[i + 1], c = p.mesh->indices[i + 2];
            if (mirrored) std::swap(b, c);
            out->indices.insert(out->indices.end(), {base + a, base + b, base + c});
        }
    }
    return out;
}

Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return Vec3(0.f);
    Vec3 m = vertices[0].position;
    for (const auto& v : vertices) m = glm::min(m, v.position);
    return m;
}
Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return Vec3(0.f);
    Vec3 m = vertices[0].position;
    for (const auto& v : vertices) m = glm::max(m, v.position);
    return m;
}

}  // namespace engine
