// The sun's shadow map: a square depth map of the casters seen from the sun, over a sphere
// around the nearest part of the first camera's view (its radius rounded, its centre snapped to
// whole texels, so the edges hold still while the camera moves). Drawn once a frame at Medium
// and High quality; meshes read it with a few filtered lookups for soft edges.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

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
    for (const DrawItem& it : items)
        if (!it.unlit && !it.blended && !it.decal && (cam.cullingMask & it.layerBit) && inBox(out.viewProj, it.center, it.radius))
            out.casters.push_back(it);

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
        if (it.buffers != bound) {
            glBindVertexArray(it.buffers->vao);
            bound = it.buffers;
        }
        glUniformMatrix4fv(depthModel, 1, GL_FALSE, &it.model[0][0]);
        glDrawElements(GL_TRIANGLES, it.buffers->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += it.buffers->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace engine
