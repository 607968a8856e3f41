// The cameras' views: each camera by depth clears (sky or colour), then draws the opaque meshes,
// decals, see-through meshes and the effects. The mesh renderers are gathered once a frame;
// the sun's shadow map is drawn once, fitted to the first camera. planFrame works all of it out
// into the frame's plan; drawPlan draws the plan.
#include "engine/render/gl.h"
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer_impl.h"

namespace engine {

namespace {

// The smallest a decal is drawn on screen, across its bounds.
constexpr float kMinDecalPixels = 10;
// A merged mesh this wide (bounding radius, metres) is drawn by its pieces in view (see
// visiblePieces); pieces out of view between two in view are drawn along when they hold at
// most this many indices.
constexpr float kPiecesFromRadius = 12;
constexpr uint32_t kPieceGapIndices = 360;
constexpr float kWideItemRadius = 60;  // metres: the ground, streets and hills rather than a block

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
// sRGB as authored to linear light, as the shaders take it (a gamma of 2).
Vec3 linear(const Color& c) { return rgb(c) * rgb(c); }
Vec3 scaleOf(const Mat4& m) { return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}; }

// Frustum planes from a view-projection matrix (OpenGL clip space), for sphere culling.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool visible(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

}  // namespace

void Renderer::Impl::gatherItems() {
    items.clear();
    const QualityParams& q = qualityParams(level);
    for (MeshRenderer* r : world.findComponents<MeshRenderer>()) {
        if (!r->enabled()) continue;
        Mat4 model = r->transform().localToWorld();
        Vec3 scale = scaleOf(model);
        auto mesh = r->drawnMesh(scale);
        const gpu::MeshBuffers* b = cache.mesh(mesh);
        if (!b) continue;
        const Material* mat = r->material.get();
        const auto& tex = mat && mat->texture ? mat->texture : r->texture;
        Color color = r->color;
        Vec4 uvt{1, 1, 0, 0};
        if (mat) {
            color = {color.r * mat->color.r, color.g * mat->color.g, color.b * mat->color.b, color.a * mat->color.a};
            uvt = {1.f / mat->tileSize.x, 1.f / mat->tileSize.y, mat->tileOffset.x / mat->tileSize.x,
                   mat->tileOffset.y / mat->tileSize.y};
        }
        Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        DrawItem it;
        it.buffers = b;
        it.casts = r->shadowMesh ? cache.mesh(r->shadowMesh) : nullptr;
        it.castSource = it.casts ? r->shadowMesh.get() : mesh.get();
        if (!it.casts) it.casts = b;
        if (mat && !mat->layers.empty()) it.texture = cache.surfaceLayers(r->material, q.anisotropy, q.trilinear);
        else it.texture = tex ? cache.surfaceTexture(tex, q.anisotropy, q.trilinear) : cache.whiteArray();
        it.model = model;
        it.color = color;
        it.uvTransform = uvt;
        it.center = Vec3(model * Vec4((lo + hi) * 0.5f, 1.f));
        it.radius = glm::length(hi - lo) * 0.5f * std::max({scale.x, scale.y, scale.z});
        it.layerBit = 1u << r->gameObject().layer();
        it.unlit = r->unlit;
        it.decal = mat && mat->decal;
        it.blended = color.a < 0.999f;
        it.distance = 0;
        it.source = mesh.get();
        it.firstIndex = 0;
        it.indexCount = uint32_t(b->indexCount);
        items.push_back(it);
    }
    small.apply(items, cache);
}

void visiblePieces(const DrawItem& it, const std::vector<Mesh::Piece>& pieces, const std::function<bool(const Vec3&, float)>& visible,
                   std::vector<DrawItem>& out) {
    if (pieces.size() < 2 || it.radius < kPiecesFromRadius) {
        out.push_back(it);
        return;
    }
    const float scale = std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2]))});
    size_t run = SIZE_MAX;  // first piece of the open run
    uint32_t end = 0;       // its last index (past the end)
    Vec3 lo(1e30f), hi(-1e30f);
    auto close = [&] {
        if (run == SIZE_MAX) return;
        DrawItem& d = out.emplace_back(it);
        d.firstIndex = pieces[run].firstIndex;
        d.indexCount = end - pieces[run].firstIndex;
        d.center = (lo + hi) * 0.5f;
        d.radius = glm::length(hi - lo) * 0.5f;
        run = SIZE_MAX;
        lo = Vec3(1e30f);
        hi = Vec3(-1e30f);
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Mesh::Piece& p = pieces[i];
        const Vec3 c = Vec3(it.model * Vec4(p.center, 1.f));
        const float r = p.radius * scale;
        if (!visible(c, r)) continue;
        // A short gap of pieces out of view is drawn along rather than split off.
        if (run != SIZE_MAX && p.firstIndex - end > kPieceGapIndices) close();
        if (run == SIZE_MAX) run = i;
        end = p.firstIndex + p.indexCount;
        lo = glm::min(lo, c - Vec3(r));
        hi = glm::max(hi, c + Vec3(r));
    }
    close();
}

// A fresh view holding the lists of `old`, emptied.
static CameraView reusedView(CameraView old) {
    CameraView v;
    v.opaque = std::move(old.opaque);
    v.decals = std::move(old.decals);
    v.blended = std::move(old.blended);
    v.fx = std::move(old.fx);
    v.opaque.clear();
    v.decals.clear();
    v.blended.clear();
    v.fx.clear();
    return v;
}

void Renderer::Impl::planFrame(glm::ivec2 size) {
    plan.size = size;
    plan.level = level;
    // The plan's lists keep their storage from frame to frame: a frame allocates nothing for them.
    std::vector<DrawItem> casters = std::move(plan.shadow.casters);
    casters.clear();
    plan.shadow = ShadowView();
    plan.shadow.casters = std::move(casters);
    // Cameras by depth; the first clears.
    std::vector<Camera*> cams;
    for (Camera* c : world.findComponents<Camera>())
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    plan.views.resize(cams.size());
    if (cams.empty()) return;

    RenderSettings defaults;
    const RenderSettings* rs = &defaults;
    for (RenderSettings* r : world.findComponents<RenderSettings>())
        if (r->enabled()) {
            rs = r;
            break;
        }

    // Lights: the brightest directional one; point lights are chosen per camera.
    const Light* sun = nullptr;
    std::vector<const Light*> points;
    for (Light* l : world.findComponents<Light>()) {
        if (!l->enabled() || l->intensity <= 0) continue;
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->range > 0) {
            points.push_back(l);
        }
    }
    gatherItems();

    float aspect = float(size.x) / float(size.y);
    planShadow(*cams.front(), aspect, sun);

    std::vector<const DrawItem*> decals, blended;
    for (size_t ci = 0; ci < cams.size(); ++ci) {
        Camera* cam = cams[ci];
        CameraView& v = plan.views[ci];
        v = reusedView(std::move(v));
        Mat4 view = cam->viewMatrix();
        Mat4 proj = clipFromView(cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
        v.viewProj = proj * view;
        v.eye = cam->transform().position();
        v.clearMode = cam->clearMode;
        v.clearColor = cam->clearColor;
        v.nearClip = cam->nearClip;
        v.farClip = cam->farClip;
        Frustum frustum(v.viewProj);
        v.sunDir = sun ? sun->transform().forward() : Vec3(0, -1, 0);

        // Visible meshes (of a wide merged block, the pieces in view).
        decals.clear();
        blended.clear();
        auto inView = [&](const Vec3& c, float r) { return frustum.visible(c, r); };
        for (DrawItem& it : items) {
            if (!(cam->cullingMask & it.layerBit) || !frustum.visible(it.center, it.radius)) continue;
            it.distance = glm::length(it.center - v.eye);
            if (it.decal) decals.push_back(&it);
            else if (it.blended) blended.push_back(&it);
            else visiblePieces(it, it.source->pieces, inView, v.opaque);
        }
        for (DrawItem& it : v.opaque) it.distance = glm::length(it.center - v.eye);
        // Near to far, so that the depth test rejects what nearer walls hide before it is
        // shaded; the ground, streets and hills (wider than a block) come last, where only
        // their uncovered parts are left to shade.
        auto wide = [](const DrawItem& it) { return it.radius > kWideItemRadius; };
        std::sort(v.opaque.begin(), v.opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
            if (wide(a) != wide(b)) return wide(b);
            return a.distance < b.distance;
        });
        auto farFirst = [](const DrawItem* a, const DrawItem* b) { return a->distance > b->distance; };
        std::sort(decals.begin(), decals.end(), farFirst);
        std::sort(blended.begin(), blended.end(), farFirst);
        for (const DrawItem* it : blended) v.blended.push_back(*it);
        // Decals lie on a surface and are never drawn smaller than a few pixels, so a mark
        // still reads from across a street.
        float pixelsPerRadian = float(size.y) * 0.5f / std::tan(math::clamp(cam->fieldOfView, 1.f, 179.f) * math::kDeg2Rad * 0.5f);
        for (const DrawItem* it : decals) {
            DrawItem& d = v.decals.emplace_back(*it);
            float pixels = 2 * it->radius / std::max(it->distance, 1e-3f) * pixelsPerRadian;
            if (pixels >= kMinDecalPixels) continue;
            float k = kMinDecalPixels / std::max(pixels, 1e-3f);
            Mat4 about = glm::translate(Mat4(1.f), it->center) * glm::scale(Mat4(1.f), Vec3(k)) * glm::translate(Mat4(1.f), -it->center);
            d.model = about * it->model;
        }

        // Lights of this camera: the point lights nearest to it.
        std::vector<const Light*> near = points;
        std::sort(near.begin(), near.end(), [&](const Light* a, const Light* b) {
            return math::distance(a->transform().position(), v.eye) < math::distance(b->transform().position(), v.eye);
        });
        if (near.size() > size_t(Light::kMaxPointLights)) near.resize(Light::kMaxPointLights);
        v.ambientSky = linear(rs->ambientColor);
        v.ambientGround = linear(rs->ambientGroundColor);
        v.sunColor = sun ? linear(sun->color) * sun->intensity : Vec3(0.f);
        v.pointCount = int(near.size());
        for (size_t i = 0; i < near.size(); ++i) {
            v.pointPosRange[i] = Vec4(near[i]->transform().position(), near[i]->range);
            v.pointColor[i] = linear(near[i]->color) * near[i]->intensity;
        }
        v.fogMode = rs->fog ? int(rs->fogMode) : -1;
        v.fogColor = linear(rs->fogColor);
        v.fogParams = {rs->fogDensity, rs->fogStart, rs->fogEnd};
        v.sky = rgb(rs->skyColor);
        v.horizon = rs->fog ? rgb(rs->fogColor) : rgb(rs->horizonColor);
        v.toSun = -v.sunDir;
        v.skySun = sun ? glm::min(rgb(sun->color) * sun->intensity, Vec3(1.5f)) : Vec3(0.f);
        planEffects(*cam, v);
    }
}

void useViewProgram(const MeshProgram& prog, const CameraView& v, const ShadowView* shadow, unsigned shadowTexture) {
    glUseProgram(prog.id);
    glUniformMatrix4fv(prog.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
    glUniform3fv(prog.ambientSky, 1, &v.ambientSky[0]);
    glUniform3fv(prog.ambientGround, 1, &v.ambientGround[0]);
    glUniform3fv(prog.sunDir, 1, &v.sunDir[0]);
    glUniform3fv(prog.sunColor, 1, &v.sunColor[0]);
    glUniform1i(prog.pointCount, v.pointCount);
    if (v.pointCount > 0) {
        glUniform4fv(prog.pointPosRange, GLsizei(v.pointCount), &v.pointPosRange[0][0]);
        glUniform3fv(prog.pointColor, GLsizei(v.pointCount), &v.pointColor[0][0]);
    }
    glUniform3fv(prog.cameraPos, 1, &v.eye[0]);
    glUniform1i(prog.fogMode, v.fogMode);
    glUniform3fv(prog.fogColor, 1, &v.fogColor[0]);
    glUniform3fv(prog.fogParams, 1, &v.fogParams[0]);
    glUniform1i(prog.tex, 0);
    if (shadow) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glUniform1i(prog.shadow, 1);
        glUniformMatrix4fv(prog.shadowMatrix, 1, GL_FALSE, &shadow->lookup[0][0]);
        glUniform4fv(prog.shadowParams, 1, &shadow->params[0]);
    }
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::drawPlan() {
    if (plan.shadow.on) drawShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glViewport(0, 0, plan.size.x, plan.size.y);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.1f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraView& v : plan.views) drawView(v);
}

void Renderer::Impl::drawView(const CameraView& v) {
    const bool shadows = plan.shadow.on;
    const MeshProgram& prog = meshProgs[shadows ? int(plan.level) : 0];
    switch (v.clearMode) {
        case ClearMode::Color:
            glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::Sky:
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky is drawn after the opaque meshes
            break;
        case ClearMode::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case ClearMode::Nothing: break;
    }

    useViewProgram(prog, v, shadows ? &plan.shadow : nullptr, shadowMap.depthTexture);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see mesh.h: front faces wind clockwise in the left-handed frame
    unsigned boundTex = 0;
    const gpu::MeshBuffers* boundMesh = nullptr;
    auto draw = [&](const DrawItem& it) {
        if (it.texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, it.texture);
            boundTex = it.texture;
        }
        if (it.buffers != boundMesh) {
            glBindVertexArray(it.buffers->vao);
            boundMesh = it.buffers;
        }
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix4fv(prog.model, 1, GL_FALSE, &it.model[0][0]);
        glUniformMatrix3fv(prog.normalMat, 1, GL_FALSE, &nm[0][0]);
        Vec3 c = linear(it.color);
        glUniform4f(prog.color, c.x, c.y, c.z, it.color.a);
        glUniform4fv(prog.uvTransform, 1, &it.uvTransform[0]);
        glUniform1i(prog.unlit, it.unlit ? 1 : 0);
        glDrawElements(GL_TRIANGLES, GLsizei(it.indexCount), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(it.firstIndex) * 4));
        ++stats.drawCalls;
        stats.triangles += int(it.indexCount / 3);
    };
    // The sky, behind every opaque mesh: drawn after them at the far plane, so only the
    // pixels they leave open are shaded.
    auto drawSky = [&] {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProg);
        Mat4 inv = glm::inverse(v.viewProj);
        glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, &inv[0][0]);
        glUniform3fv(su.sky, 1, &v.sky[0]);
        glUniform3fv(su.horizon, 1, &v.horizon[0]);
        glUniform3fv(su.toSun, 1, &v.toSun[0]);
        glUniform3fv(su.sunColor, 1, &v.skySun[0]);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        boundMesh = nullptr;
        glUseProgram(prog.id);
        glEnable(GL_CULL_FACE);
    };
    glDisable(GL_BLEND);
    for (const DrawItem& it : v.opaque) draw(it);
    if (v.clearMode == ClearMode::Sky) drawSky();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Decals, pulled towards the camera so they win the depth test.
    if (!v.decals.empty()) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.f, -4.f);
        for (const DrawItem& it : v.decals) draw(it);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    for (const DrawItem& it : v.blended) draw(it);
    glDisable(GL_CULL_FACE);

    drawEffects(v);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine
