/*
 * Carries a frame from plan to screen. Each frame is first worked out for the cameras and the UI
 * and reduced to a signature; GL drawing follows unless that matches the last frame drawn.
 * Captures are then served from the framebuffer, the picture is shown, and its cost goes to the
 * quality governor when the setting is Auto. Renderer itself mostly forwards to Impl, which holds
 * the state. Nothing is drawn unless init succeeded, and the GL objects have to be freed while the
 * surface and its context still exist.
 */
#include "engine/render/renderer.h"

#include "engine/render/gl.h"
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/screen_capture.h"
#include "engine/render/shaders.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;
double msSince(SteadyClock::time_point t) { return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count(); }

}  // namespace

// The rows are picked by the enum's value, so their order has to follow RenderQuality. The table
// is static, which keeps the returned reference valid.
const QualityParams& qualityParams(RenderQuality q) {
    static const QualityParams table[3] = {
        {0, 0, 0, 1, false},     // Low
        {1, 1024, 30, 1, true},  // Medium
        {9, 2048, 60, 8, true},  // High
    };
    return table[int(q)];
}

// Each set of defines makes a program of its own, so the uniform locations are looked up again for
// each. On failure id stays 0, which release takes as nothing to delete.
bool MeshProgram::build(GlApi api, const char* name, const char* defines) {
    id = gpu::buildProgram(api, name, shaders::kMeshVertex, shaders::kMeshFragment, defines);
    if (!id) return false;
    auto u = [&](const char* n) { return gpu::uniform(id, n); };
    model = u("u_model");
    viewProj = u("u_viewProj");
    normalMat = u("u_normalMat");
    color = u("u_color");
    tex = u("u_tex");
    uvTransform = u("u_uvTransform");
    unlit = u("u_unlit");
    ambientSky = u("u_ambientSky");
    ambientGround = u("u_ambientGround");
    sunDir = u("u_sunDir");
    sunColor = u("u_sunColor");
    pointCount = u("u_pointCount");
    pointPosRange = u("u_pointPosRange");
    pointColor = u("u_pointColor");
    cameraPos = u("u_cameraPos");
    fogMode = u("u_fogMode");
    fogColor = u("u_fogColor");
    fogParams = u("u_fogParams");
    shadow = u("u_shadow");
    shadowMatrix = u("u_shadowMatrix");
    shadowParams = u("u_shadowParams");
    return true;
}

// A failure part way returns at once: program ids made so far stay in their fields, where release
// finds them, and the rest are 0.
bool Renderer::Impl::init() {
    if (!surface || !surface->makeCurrent()) {
        Log::error("renderer: the GL context cannot be made current");
        return false;
    }
    GlApi api = surface->api();
    auto text = [](GLenum e) {
        const auto* t = reinterpret_cast<const char*>(glGetString(e));
        // glGetString returns null on an error, and a std::string must not be built from null.
        return std::string(t ? t : "");
    };
    deviceName = text(GL_RENDERER);
    apiVersion = text(GL_VERSION);
    // The index is the RenderQuality value, and SHADOW_TAPS matches shadowTaps in qualityParams:
    // none, 1 and 9.
    bool built = meshProgs[0].build(api, "mesh", "") && meshProgs[1].build(api, "mesh (shadows)", "#define SHADOW_TAPS 1\n") &&
                 meshProgs[2].build(api, "mesh (soft shadows)", "#define SHADOW_TAPS 9\n");
    depthProg = gpu::buildProgram(api, "depth", shaders::kDepthVertex, shaders::kDepthFragment);
    skyProg = gpu::buildProgram(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment);
    fxProg = gpu::buildProgram(api, "fx", shaders::kFxVertex, shaders::kFxFragment);
    uiProg = gpu::buildProgram(api, "ui", shaders::kUiVertex, shaders::kUiFragment);
    if (!built || !depthProg || !skyProg || !fxProg || !uiProg) return false;
    depthModel = gpu::uniform(depthProg, "u_model");
    depthViewProj = gpu::uniform(depthProg, "u_viewProj");
    su = {gpu::uniform(skyProg, "u_invViewProj"), gpu::uniform(skyProg, "u_sky"), gpu::uniform(skyProg, "u_horizon"),
          gpu::uniform(skyProg, "u_toSun"), gpu::uniform(skyProg, "u_sunColor")};
    fu = {gpu::uniform(fxProg, "u_viewProj"), gpu::uniform(fxProg, "u_round"), gpu::uniform(fxProg, "u_depth"),
          gpu::uniform(fxProg, "u_nearFar"), gpu::uniform(fxProg, "u_softness")};
    uiScreen = gpu::uniform(uiProg, "u_screen");
    uiTex = gpu::uniform(uiProg, "u_tex");
    // The component counts follow the fields of the vertex structs in order: 3 for pos, 2 for uv,
    // 4 for the packed colour. Changing FxVertex or UiVertex means changing these lists too.
    fxStream.init({{3, false}, {2, false}, {4, true}}, sizeof(FxVertex));
    uiStream.init({{2, false}, {2, false}, {4, true}}, sizeof(UiVertex));
    // Core profile GL draws only with a vertex array bound, even when a shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVao);
    return true;
}

// GL deletes act on the current context, so it is made current first. A second call, as when the
// destructor follows an explicit shutdown, finds no surface and returns.
void Renderer::Impl::release() {
    if (!surface || !surface->makeCurrent()) return;
    if (frameFence) glDeleteSync(static_cast<GLsync>(frameFence));
    frameFence = nullptr;
    cache.release();
    frame.release();
    shadowMap.release();
    fxStream.release();
    uiStream.release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (MeshProgram& m : meshProgs) {
        if (m.id) glDeleteProgram(m.id);
        m.id = 0;
    }
    for (unsigned p : {depthProg, skyProg, fxProg, uiProg})
        if (p) glDeleteProgram(p);
    emptyVao = depthProg = skyProg = fxProg = uiProg = 0;
}

void Renderer::Impl::drawFrame() {
    auto t0 = SteadyClock::now();
    if (!surface->makeCurrent()) return;
    // Each side is at least 1, so a surface that reports 0 pixels still gives a framebuffer that
    // can exist.
    glm::ivec2 size = glm::max(surface->pixelSize(), glm::ivec2(1));
    if (!frame.ensure(size)) return;
    Camera::setScreenSize(Vec2(size));
    cache.collect();
    planFrame(size);
    collectUi(size);

    // Nothing changed since the last frame drawn: it stays as it is, neither drawn nor shown
    // again (the surface still shows it; the frame buffer still holds it for captures).
    const uint64_t signature = plan.signature(cache.generation(), ui);
    // Before the first frame drawnSignature holds no real digest, so drawn has to be tested as
    // well.
    const bool same = drawn && !redrawAlways && signature == drawnSignature;
    if (!same) {
        // Reset only when drawing, so after a skipped frame the counts still describe the picture
        // on show.
        stats.drawCalls = 0;
        stats.triangles = 0;
        drawPlan();
        flushUi(size);
        drawnSignature = signature;
    }
    stats.submitMs = msSince(t0);
    stats.finishMs = 0;
    if (measure && !same) {
        auto t1 = SteadyClock::now();
        glFinish();
        stats.finishMs = msSince(t1);
    }
    // Set before the captures below, because read refuses while drawn is false and a capture may
    // be asked for on the first frame.
    drawn = true;
    ++(same ? stats.skipped : stats.frames);
    // The cost stops here and resumes at t2, leaving out captures and present. With 8 ms of
    // drawing, 30 ms of PNG writing and 2 ms at the fence, the governor gets 10.
    double cost = msSince(t0);

    // Captures asked for this frame, then show it.
    if (auto* q = world.findSystem<ScreenCaptureQueue>()) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        for (const std::string& path : q->take()) {
            std::string err;
            // Read once and shared by all the paths asked for this frame. A skipped frame can
            // serve captures too, as the framebuffer still holds its picture.
            if (px.empty()) read(px, w, h);
            if (!writePng(path, px, w, h, &err)) Log::error(fmt::format("screenshot: {}", err));
            else Log::info(fmt::format("screenshot written to {}", path));
        }
    }
    // A skipped frame sets no fence and gives the governor no sample: its near-zero cost would
    // look like headroom.
    if (same) {
        // A host-paced surface judges the next frame drawn from this one's start, not from the
        // last one drawn (a still screen between them is no slow frame).
        lastFrameStart = t0;
        if (presentAgain) surface->present(frame.fbo, size);
        presentAgain = false;
        return;
    }
    // A newly drawn frame is shown anyway, which also settles a pending request to show the kept
    // one.
    presentAgain = false;
    surface->present(frame.fbo, size);
    // The frame's cost: drawing it and waiting for the driver to finish the one before (not the
    // wait in showing it, where a window may wait for the display).
    auto t2 = SteadyClock::now();
    boundFramesInFlight();
    cost += msSince(t2);
    if (setting == QualitySetting::Auto) {
        // A host-paced surface: what the browser delivers is the time from this frame's start
        // to the last one's.
        const bool interval = governor.measure() == QualityGovernor::Measure::FrameInterval;
        // Without an earlier start (the first frame, or after skipFrameInterval) the value is -1
        // and nothing is recorded. Otherwise starts at 100 and 130 ms give an interval of 30.
        const double judged = !interval ? cost
                              : lastFrameStart ? std::chrono::duration<double, std::milli>(t0 - *lastFrameStart).count()
                                               : -1;
        RenderQuality before = level;
        if (judged >= 0) level = governor.record(judged);
        if (level != before) Log::info(fmt::format("renderer: quality {} for this device (frame time)", qualityName(level)));
    }
    lastFrameStart = t0;
}

// Called after present: it waits for the fence of the frame before, then sets one behind the
// commands just issued, so the processor runs at most about one frame ahead.
void Renderer::Impl::boundFramesInFlight() {
#ifndef __EMSCRIPTEN__
    if (frameFence) {
        // The flush bit sends pending commands off first, since a fence never submitted would not
        // signal. The timeout is in nanoseconds: 5 seconds at most.
        glClientWaitSync(static_cast<GLsync>(frameFence), GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
        glDeleteSync(static_cast<GLsync>(frameFence));
    }
    frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    // WebGL allows no client wait with a timeout (its longest is 0), and the browser bounds the
    // frames in flight itself: the browser build waits for nothing here.
}

// ------------------------------------------------------------------ Renderer

Renderer::Renderer(World& w, std::unique_ptr<RenderSurface> surface)
    : impl_(std::make_unique<Impl>(w, std::move(surface))) {
    // The object exists even when init fails; render then does nothing, and no capture backend is
    // installed for it.
    impl_->ok = impl_->init();
    if (!impl_->ok) Log::error("renderer: not available; frames will not be drawn");
    else installCaptureBackend(this);
}

Renderer::~Renderer() { shutdown(); }

// The order matters: captures are detached first, GL objects go while their context lives, then
// the surface. Clearing ok makes render and read return before they touch the null surface.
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
    // ok is tested first, as it is false once shutdown has dropped the surface that the last test
    // uses.
    if (!ok || !drawn || !frame.fbo || !surface->makeCurrent()) return false;
    glm::ivec2 s = frame.size;
    std::vector<uint8_t> raw(size_t(s.x) * size_t(s.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL reads bottom row first; pictures store the top row first.
    rgba.resize(raw.size());
    size_t row = size_t(s.x) * 4;
    // With 3 rows, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < s.y; ++y)
        std::copy_n(raw.data() + size_t(s.y - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    width = s.x;
    height = s.y;
    return true;
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
// With no start to measure from, drawFrame leaves the next interval out of the governor's window.
void Renderer::skipFrameInterval() { impl_->lastFrameStart.reset(); }
const std::string& Renderer::deviceName() const { return impl_->deviceName; }
const std::string& Renderer::apiVersion() const { return impl_->apiVersion; }
void Renderer::setMeasureDriver(bool on) { impl_->measure = on; }
void Renderer::setRedrawAlways(bool on) { impl_->redrawAlways = on; }
void Renderer::presentAgain() { impl_->presentAgain = true; }

void Renderer::setQuality(QualitySetting q) {
    // Setting Auto again while it is on keeps the running governor, with its window and its memory
    // of a step down.
    if (q == impl_->setting) return;
    impl_->setting = q;
    if (q == QualitySetting::Auto) {
        const bool paced = impl_->surface && impl_->surface->hostPaced();
        // A new governor warms up afresh and has no step down on record, so going to a fixed level
        // and back to Auto lets the level rise again.
        impl_->governor = QualityGovernor(RenderQuality::Medium, paced ? QualityGovernor::Measure::FrameInterval
                                                                       : QualityGovernor::Measure::DrawCost);
        impl_->level = impl_->governor.level();
    } else {
        // The cast holds because both enums number Low, Medium and High 0 to 2, and Auto (-1) took
        // the branch above.
        impl_->level = RenderQuality(int(q));
    }
    Log::info(fmt::format("renderer: quality {}", q == QualitySetting::Auto ? "auto" : qualityName(impl_->level)));
}
QualitySetting Renderer::qualitySetting() const { return impl_->setting; }
RenderQuality Renderer::quality() const { return impl_->level; }

}  // namespace engine
