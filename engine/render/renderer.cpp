#include "engine/render/renderer.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/screen_capture.h"
#include "engine/render/shaders.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;
double msSince(SteadyClock::time_point t) { return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count(); }

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

struct FxVertex {
    Vec3 pos;
    Vec2 uv;
    uint32_t color;
};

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

struct DrawItem {
    const gpu::MeshBuffers* buffers;
    unsigned texture;
    Mat4 model;
    Color color;
    bool unlit;
    float distance;  // from the camera, for sorting blended items
};

// Camera-facing quad strip between two points.
void addSegment(std::vector<FxVertex>& out, Vec3 a, Vec3 b, float width, uint32_t color, const Vec3& eye) {
    Vec3 dir = b - a;
    Vec3 side = glm::cross(dir, eye - (a + b) * 0.5f);
    float len = glm::length(side);
    if (len < 1e-6f) return;
    side *= 0.5f * width / len;
    FxVertex v[4] = {{a - side, {0, 0}, color}, {a + side, {1, 0}, color}, {b + side, {1, 1}, color}, {b - side, {0, 1}, color}};
    out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

}  // namespace

bool Renderer::Impl::init() {
    if (!surface || !surface->makeCurrent()) {
        Log::error("renderer: the GL context cannot be made current");
        return false;
    }
    GlApi api = surface->api();
    meshProg = gpu::buildProgram(api, "mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    skyProg = gpu::buildProgram(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment);
    fxProg = gpu::buildProgram(api, "fx", shaders::kFxVertex, shaders::kFxFragment);
    uiProg = gpu::buildProgram(api, "ui", shaders::kUiVertex, shaders::kUiFragment);
    if (!meshProg || !skyProg || !fxProg || !uiProg) return false;
    auto u = [&](const char* n) { return gpu::uniform(meshProg, n); };
    mu = {u("u_model"), u("u_viewProj"), u("u_normalMat"), u("u_color"), u("u_tex"), u("u_unlit"), u("u_ambient"),
          u("u_sunDir"), u("u_sunColor"), u("u_pointCount"), u("u_pointPosRange"), u("u_pointColor"), u("u_cameraPos"),
          u("u_fogMode"), u("u_fogColor"), u("u_fogParams")};
    su = {gpu::uniform(skyProg, "u_invViewProj"), gpu::uniform(skyProg, "u_sky"), gpu::uniform(skyProg, "u_horizon")};
    fxViewProj = gpu::uniform(fxProg, "u_viewProj");
    fxRound = gpu::uniform(fxProg, "u_round");
    uiScreen = gpu::uniform(uiProg, "u_screen");
    uiTex = gpu::uniform(uiProg, "u_tex");
    fxStream.init({{3, false}, {2, false}, {4, true}}, sizeof(FxVertex));
    uiStream.init({{2, false}, {2, false}, {4, true}}, sizeof(UiVertex));
    glGenVertexArrays(1, &emptyVao);
    return true;
}

void Renderer::Impl::release() {
    if (!surface || !surface->makeCurrent()) return;
    if (frameFence) glDeleteSync(static_cast<GLsync>(frameFence));
    frameFence = nullptr;
    cache.release();
    frame.release();
    fxStream.release();
    uiStream.release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (unsigned p : {meshProg, skyProg, fxProg, uiProg})
        if (p) glDeleteProgram(p);
    emptyVao = meshProg = skyProg = fxProg = uiProg = 0;
}

void Renderer::Impl::drawFrame() {
    auto t0 = SteadyClock::now();
    if (!surface->makeCurrent()) return;
    glm::ivec2 size = glm::max(surface->pixelSize(), glm::ivec2(1));
    if (!frame.ensure(size)) return;
    Camera::setScreenSize(Vec2(size));
    stats.drawCalls = 0;
    stats.triangles = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glViewport(0, 0, size.x, size.y);
    drawScene(size);
    drawUi(size);
    cache.collect();
    stats.submitMs = msSince(t0);
    if (measure) {
        auto t1 = SteadyClock::now();
        glFinish();
        stats.finishMs = msSince(t1);
    }
    drawn = true;
    ++stats.frames;

    // Captures asked for this frame, then show it.
    if (auto* q = world.findSystem<ScreenCaptureQueue>()) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        for (const std::string& path : q->take()) {
            std::string err;
            if (px.empty()) read(px, w, h);
            if (!writePng(path, px, w, h, &err)) Log::error(fmt::format("screenshot: {}", err));
            else Log::info(fmt::format("screenshot written to {}", path));
        }
    }
    surface->present(frame.fbo, size);
    boundFramesInFlight();
}

void Renderer::Impl::boundFramesInFlight() {
    if (frameFence) {
        glClientWaitSync(static_cast<GLsync>(frameFence), GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
        glDeleteSync(static_cast<GLsync>(frameFence));
    }
    frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void Renderer::Impl::drawScene(glm::ivec2 size) {
    // Cameras by depth; the first clears.
    std::vector<Camera*> cams;
    for (Camera* c : world.findComponents<Camera>())
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.1f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    std::vector<MeshRenderer*> renderers = world.findComponents<MeshRenderer>();
    std::vector<ParticleEmitter*> emitters = world.findComponents<ParticleEmitter>();
    std::vector<LineRenderer*> lines = world.findComponents<LineRenderer>();
    const Tracers* tracers = world.findSystem<Tracers>();

    float aspect = float(size.x) / float(size.y);
    std::vector<DrawItem> opaque, blended;
    std::vector<FxVertex> fx, fxAdd;
    for (Camera* cam : cams) {
        Mat4 view = cam->viewMatrix();
        Mat4 proj = clipFromView(cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
        Mat4 viewProj = proj * view;
        Vec3 eye = cam->transform().position();
        Frustum frustum(viewProj);

        switch (cam->clearMode) {
            case ClearMode::Color:
                glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, cam->clearColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case ClearMode::Sky: {
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                glDepthMask(GL_FALSE);
                glUseProgram(skyProg);
                Mat4 inv = glm::inverse(viewProj);
                glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, &inv[0][0]);
                Vec3 sky = rgb(rs->skyColor), hor = rgb(rs->horizonColor);
                if (rs->fog) hor = glm::mix(hor, rgb(rs->fogColor), 0.7f);
                glUniform3fv(su.sky, 1, &sky[0]);
                glUniform3fv(su.horizon, 1, &hor[0]);
                glBindVertexArray(emptyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                ++stats.drawCalls;
                glDepthMask(GL_TRUE);
                break;
            }
            case ClearMode::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case ClearMode::Nothing: break;
        }

        // Collect visible meshes.
        opaque.clear();
        blended.clear();
        for (MeshRenderer* r : renderers) {
            if (!r->enabled() || !(cam->cullingMask & (1u << r->gameObject().layer()))) continue;
            auto mesh = r->resolvedMesh();
            const gpu::MeshBuffers* b = cache.mesh(mesh);
            if (!b) continue;
            Mat4 model = r->transform().localToWorld();
            Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
            Vec3 center = Vec3(model * Vec4((lo + hi) * 0.5f, 1.f));
            float radius = glm::length(hi - lo) * 0.5f *
                           std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            if (!frustum.visible(center, radius)) continue;
            DrawItem item{b, r->texture ? cache.texture(r->texture) : cache.white(), model, r->color, r->unlit,
                          glm::length(center - eye)};
            (r->color.a < 0.999f ? blended : opaque).push_back(item);
        }
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.texture != b.texture ? a.texture < b.texture : a.buffers < b.buffers;
        });
        std::sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

        // Lights of this camera: the point lights nearest to it.
        std::vector<const Light*> near = points;
        std::sort(near.begin(), near.end(), [&](const Light* a, const Light* b) {
            return math::distance(a->transform().position(), eye) < math::distance(b->transform().position(), eye);
        });
        if (near.size() > size_t(Light::kMaxPointLights)) near.resize(Light::kMaxPointLights);

        glUseProgram(meshProg);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        Vec3 amb = rgb(rs->ambientColor);
        glUniform3fv(mu.ambient, 1, &amb[0]);
        Vec3 sunDir = sun ? sun->transform().forward() : Vec3(0, -1, 0);
        Vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(0.f);
        glUniform3fv(mu.sunDir, 1, &sunDir[0]);
        glUniform3fv(mu.sunColor, 1, &sunColor[0]);
        Vec4 posRange[Light::kMaxPointLights];
        Vec3 pointColor[Light::kMaxPointLights];
        for (size_t i = 0; i < near.size(); ++i) {
            posRange[i] = Vec4(near[i]->transform().position(), near[i]->range);
            pointColor[i] = rgb(near[i]->color) * near[i]->intensity;
        }
        glUniform1i(mu.pointCount, int(near.size()));
        if (!near.empty()) {
            glUniform4fv(mu.pointPosRange, GLsizei(near.size()), &posRange[0][0]);
            glUniform3fv(mu.pointColor, GLsizei(near.size()), &pointColor[0][0]);
        }
        glUniform3fv(mu.cameraPos, 1, &eye[0]);
        glUniform1i(mu.fogMode, rs->fog ? int(rs->fogMode) : -1);
        Vec3 fogColor = rgb(rs->fogColor), fogParams{rs->fogDensity, rs->fogStart, rs->fogEnd};
        glUniform3fv(mu.fogColor, 1, &fogColor[0]);
        glUniform3fv(mu.fogParams, 1, &fogParams[0]);
        glUniform1i(mu.tex, 0);
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // see mesh.h: front faces wind clockwise in the left-handed frame
        auto draw = [&](const DrawItem& it, unsigned& boundTex, const gpu::MeshBuffers*& boundMesh) {
            if (it.texture != boundTex) {
                glBindTexture(GL_TEXTURE_2D, it.texture);
                boundTex = it.texture;
            }
            if (it.buffers != boundMesh) {
                glBindVertexArray(it.buffers->vao);
                boundMesh = it.buffers;
            }
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, &it.model[0][0]);
            glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, &nm[0][0]);
            glUniform4f(mu.color, it.color.r, it.color.g, it.color.b, it.color.a);
            glUniform1i(mu.unlit, it.unlit ? 1 : 0);
            glDrawElements(GL_TRIANGLES, it.buffers->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += it.buffers->indexCount / 3;
        };
        unsigned boundTex = 0;
        const gpu::MeshBuffers* boundMesh = nullptr;
        glDisable(GL_BLEND);
        for (const DrawItem& it : opaque) draw(it, boundTex, boundMesh);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& it : blended) draw(it, boundTex, boundMesh);
        glDisable(GL_CULL_FACE);

        // Lines, tracers and particles: built on the CPU each frame, one stream.
        fx.clear();
        fxAdd.clear();
        for (LineRenderer* l : lines) {
            if (!l->enabled() || !(cam->cullingMask & (1u << l->gameObject().layer())) || l->positions.size() < 2) continue;
            uint32_t c = packColor(l->color);
            Mat4 m = l->useWorldSpace ? Mat4(1.f) : l->transform().localToWorld();
            for (size_t i = 0; i + 1 < l->positions.size(); ++i)
                addSegment(fx, Vec3(m * Vec4(l->positions[i], 1)), Vec3(m * Vec4(l->positions[i + 1], 1)), l->width, c, eye);
        }
        if (tracers)
            for (const auto& s : tracers->segments()) {
                Color c = s.color;
                c.a *= s.duration > 0 ? 1.f - s.age / s.duration : 1.f;
                addSegment(fxAdd, s.from, s.to, s.width, packColor(c), eye);
            }
        size_t lineVerts = fx.size();
        size_t tracerVerts = fxAdd.size();  // tracers lead the additive part, as solid strips
        Vec3 camRight = cam->transform().right(), camUp = cam->transform().up();
        for (ParticleEmitter* e : emitters) {
            if (!e->enabled() || e->particles().empty() || !(cam->cullingMask & (1u << e->gameObject().layer()))) continue;
            auto& out = e->additive ? fxAdd : fx;
            for (const auto& p : e->particles()) {
                float t = math::clamp01(p.age / p.life);
                uint32_t c = packColor(math::lerp(e->color, e->endColor, t));
                float half = 0.5f * math::lerpUnclamped(e->size, e->endSize, t);
                Vec3 r = camRight * half, u = camUp * half;
                FxVertex v[4] = {{p.position - r - u, {0, 0}, c}, {p.position + r - u, {1, 0}, c},
                                 {p.position + r + u, {1, 1}, c}, {p.position - r + u, {0, 1}, c}};
                out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
            }
        }
        if (!fx.empty() || !fxAdd.empty()) {
            glUseProgram(fxProg);
            glUniformMatrix4fv(fxViewProj, 1, GL_FALSE, &viewProj[0][0]);
            size_t alphaVerts = fx.size();
            fx.insert(fx.end(), fxAdd.begin(), fxAdd.end());
            fxStream.upload(fx.data(), fx.size() * sizeof(FxVertex));
            fxStream.bind();
            // Lines solid, particles round; alpha blended first, then additive.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            if (lineVerts) {
                glUniform1i(fxRound, 0);
                glDrawArrays(GL_TRIANGLES, 0, GLsizei(lineVerts));
                ++stats.drawCalls;
            }
            if (alphaVerts > lineVerts) {
                glUniform1i(fxRound, 1);
                glDrawArrays(GL_TRIANGLES, GLint(lineVerts), GLsizei(alphaVerts - lineVerts));
                ++stats.drawCalls;
            }
            if (fx.size() > alphaVerts) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                if (tracerVerts) {
                    glUniform1i(fxRound, 0);
                    glDrawArrays(GL_TRIANGLES, GLint(alphaVerts), GLsizei(tracerVerts));
                    ++stats.drawCalls;
                }
                if (fx.size() > alphaVerts + tracerVerts) {
                    glUniform1i(fxRound, 1);
                    glDrawArrays(GL_TRIANGLES, GLint(alphaVerts + tracerVerts), GLsizei(fx.size() - alphaVerts - tracerVerts));
                    ++stats.drawCalls;
                }
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// ------------------------------------------------------------------ Renderer

Renderer::Renderer(World& w, std::unique_ptr<RenderSurface> surface)
    : impl_(std::make_unique<Impl>(w, std::move(surface))) {
    impl_->ok = impl_->init();
    if (!impl_->ok) Log::error("renderer: not available; frames will not be drawn");
    else installCaptureBackend(this);
}

Renderer::~Renderer() { shutdown(); }

void Renderer::shutdown() {
    releaseCaptureBackend(this);
    impl_->release();
    impl_->surface.reset();
    impl_->ok = false;
    impl_->drawn = false;
}

bool Renderer::ok() const { return impl_->ok; }
GlApi Renderer::api() const { return impl_->surface ? impl_->surface->api() : GlApi::Desktop33; }

void Renderer::render(World&) {
    if (impl_->ok) impl_->drawFrame();
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    return impl_->read(rgba, width, height);
}

bool Renderer::Impl::read(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!ok || !drawn || !frame.fbo || !surface->makeCurrent()) return false;
    glm::ivec2 s = frame.size;
    std::vector<uint8_t> raw(size_t(s.x) * size_t(s.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL reads bottom row first; pictures store the top row first.
    rgba.resize(raw.size());
    size_t row = size_t(s.x) * 4;
    for (int y = 0; y < s.y; ++y)
        std::copy_n(raw.data() + size_t(s.y - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    width = s.x;
    height = s.y;
    return true;
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
void Renderer::setMeasureDriver(bool on) { impl_->measure = on; }

}  // namespace engine
