// The sun's shadow map: a square depth map of the casters seen from the sun, over a sphere
// around the nearest part of the first camera's view (its radius rounded, its centre snapped to
// whole texels, so the edges hold still while the camera moves). Drawn once a frame at Medium
// and High quality, with the casters (or the pieces of a wide block) over that part of the view
// only; meshes read it with a few filtered lookups for soft edges.
#include "engine/render/gl.h"
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer_impl.h"

namespace engine {

namespace {

// Casters up to this far beyond the sphere towards the sun still throw their shadow into it.
constexpr float kCasterReach = 60;

bool inBox(const Mat4& viewProj, const Vec3& c, float r) {
    Vec4 p = viewProj * Vec4(c, 1.f);  // orthographic: w is 1
    // A sphere's extent in the box's unit cube, per axis (the projection scales each axis).
    Vec3 ext{r * glm::length(Vec3(viewProj[0][0], viewProj[1][0], viewProj[2][0])),
             r * glm::length(Vec3(viewProj[0][1], viewProj[1][1], viewProj[2][1])),
             r * glm::length(Vec3(viewProj[0][2], viewProj[1][2], viewProj[2][2]))};
    return std::abs(p.x) <= 1 + ext.x && std::abs(p.y) <= 1 + ext.y && std::abs(p.z) <= 1 + ext.z;
}

// The ground plan, seen from the sun, of the part of the view that takes shadows: a convex
// polygon in the sun's view (x, y), counter-clockwise. A caster whose plan misses it throws no
// shadow that is seen.
class SunPlan {
public:
    SunPlan(std::vector<Vec2> pts, float margin) : margin_(margin) {
        std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
        std::vector<Vec2> h;  // Andrew's monotone chain: lower hull, then upper
        for (int pass = 0; pass < 2; ++pass) {
            const size_t start = h.size();
            for (size_t i = 0; i < pts.size(); ++i) {
                Vec2 p = pass == 0 ? pts[i] : pts[pts.size() - 1 - i];
                while (h.size() >= start + 2 && cross(h[h.size() - 2], h.back(), p) <= 0) h.pop_back();
                h.push_back(p);
            }
            h.pop_back();
        }
        for (size_t i = 0; i < h.size(); ++i) {
            Vec2 a = h[i], b = h[(i + 1) % h.size()], e = b - a;
            float len = glm::length(e);
            if (len < 1e-6f) continue;
            edges_.push_back({a, Vec2(e.y, -e.x) / len});
        }
    }
    // Whether a circle of radius `r` around `c` (the sun's view) overlaps the plan.
    bool overlaps(Vec2 c, float r) const {
        for (const Edge& e : edges_)
            if (glm::dot(c - e.from, e.out) > r + margin_) return false;
        return true;
    }

private:
    struct Edge {
        Vec2 from, out;  // a corner and the edge's outward normal
    };
    std::vector<Edge> edges_;
    float margin_;
};

}  // namespace

void Renderer::Impl::planShadow(const Camera& cam, float aspect, const Light* sun) {
    ShadowView& out = plan.shadow;
    const QualityParams& q = qualityParams(level);
    if (!sun || q.shadowTaps == 0 || !shadowMap.ensure(q.shadowSize)) return;

    // The sphere around the view from the near clip to the shadow distance.
    float n = cam.nearClip, f = std::max(n + 1.f, std::min(cam.farClip, q.shadowDistance));
    float tanV = std::tan(math::clamp(cam.fieldOfView, 1.f, 179.f) * math::kDeg2Rad * 0.5f), tanH = tanV * aspect;
    float k2 = tanH * tanH + tanV * tanV;
    float zc = std::min(f, 0.5f * (n + f) * (1 + k2));
    float radius = std::max(glm::length(Vec3(f * tanH, f * tanV, f - zc)), glm::length(Vec3(n * tanH, n * tanV, n - zc)));
    radius = std::ceil(radius);
    Vec3 center = cam.transform().position() + cam.transform().forward() * zc;

    Vec3 dir = sun->transform().forward();
    Quat rot = math::lookRotation(dir, std::abs(dir.y) > 0.99f ? math::kForward : math::kUp);
    Mat4 lightView = glm::inverse(glm::mat4_cast(rot));
    Vec3 c = Vec3(lightView * Vec4(center, 1.f));
    float texel = 2 * radius / float(q.shadowSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    Mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - kCasterReach, c.z + radius);
    out.viewProj = proj * lightView;
    out.size = q.shadowSize;
    // Only casters over the view's slice that takes shadows (near clip to the shadow distance),
    // widened by what a lookup reaches around its point (the normal offset and the filter).
    std::vector<Vec2> corners;
    const Transform& eye = cam.transform();
    for (float d : {n, f})
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f}) {
                Vec3 p = eye.position() + eye.forward() * d + eye.right() * (sx * d * tanH) + eye.up() * (sy * d * tanV);
                corners.push_back(Vec2(lightView * Vec4(p, 1.f)));
            }
    const SunPlan footprint(std::move(corners), texel * 5);
    auto inMap = [&](const Vec3& at, float r) {
        return inBox(out.viewProj, at, r) && footprint.overlaps(Vec2(lightView * Vec4(at, 1.f)), r);
    };
    for (const DrawItem& it : items)
        if (!it.unlit && !it.blended && !it.decal && (cam.cullingMask & it.layerBit) && inMap(it.center, it.radius)) {
            DrawItem whole = it;  // what it casts, all of it, then the pieces in the map
            whole.firstIndex = 0;
            whole.indexCount = uint32_t(it.casts->indexCount);
            visiblePieces(whole, it.castSource->pieces, inMap, out.casters);
        }

    // Clip space to the map's [0, 1] uv and depth.
    Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    out.on = true;
    out.lookup = bias * out.viewProj;
    out.params = {1.f / float(q.shadowSize), texel * 1.5f, f * 0.8f, f};
}

void Renderer::Impl::drawShadowMap() {
    const ShadowView& sv = plan.shadow;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
    glViewport(0, 0, sv.size, sv.size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin parts (planes, roofs) cast from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(depthProg);
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &sv.viewProj[0][0]);
    const gpu::MeshBuffers* bound = nullptr;
    for (const DrawItem& it : sv.casters) {
        if (it.casts != bound) {
            glBindVertexArray(it.casts->vao);
            bound = it.casts;
        }
        glUniformMatrix4fv(depthModel, 1, GL_FALSE, &it.model[0][0]);
        glDrawElements(GL_TRIANGLES, GLsizei(it.indexCount), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(it.firstIndex) * 4));
        ++stats.drawCalls;
        stats.triangles += int(it.indexCount / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace engine
