// The renderer against a plain GL loop drawing the same frame, at each quality level, in turns
// within one run: the town loaded offscreen at 1280x720 as in the game and held still; the
// renderer draws a frame (working it out from the scene: gathering, culling, sorting, small
// batches, effects, UI text, then its GL calls), then a loop of bare GL calls draws what that
// frame drew — the same vertex buffers, textures, shader programs and passes (the sun's shadow
// map, each camera's opaque meshes, sky, decals, see-through meshes, effects, then the UI),
// with every uniform worked out beforehand. Both end in glFinish. Goal: the renderer's frame
// at most 1.2 x the plain loop's at each level (the renderer's own work is what lies between).
//
// Run: bench_render_raw [--benchmark_min_time=2]; LP_NUM_THREADS=0 puts a software driver's
// drawing on the calling thread (steadier on a busy machine).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer_impl.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
// Squaring each channel approximates the step from display color to linear light: 0.5 becomes
// 0.25. Alpha is left out, so callers carry it over themselves.
Vec3 linear(const Color& c) { return Vec3(c.r * c.r, c.g * c.g, c.b * c.b); }

// One draw of a mesh with its uniforms ready.
struct RawDraw {
    unsigned vao, texture;
    // Counted in indices, not bytes; the draw call turns `first` into a byte offset.
    uint32_t first, count;
    Mat4 model;
    glm::mat3 normal;
    Vec4 color;
    Vec4 uvTransform;
    int unlit;
};
// Keeps the order of the items, which matters for see-through draws because blending depends on
// it.
std::vector<RawDraw> rawDraws(const std::vector<DrawItem>& items) {
    std::vector<RawDraw> out;
    for (const DrawItem& it : items) {
        Vec3 c = linear(it.color);
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
        // Working it out here keeps the matrix inversion out of the timed loop. The model matrix
        // must be invertible, so no axis may be scaled to zero.
        out.push_back({it.buffers->vao, it.texture, it.firstIndex, it.indexCount, it.model,
                       glm::transpose(glm::inverse(glm::mat3(it.model))), Vec4(c, it.color.a), it.uvTransform, it.unlit ? 1 : 0});
    }
    return out;
}

// The frame the renderer drew last, as a plain GL loop draws it.
class RawFrame {
public:
    // Copies the plan and UI vertices of the frame last rendered, so later renders at other levels
    // do not change what this object draws. Programs and framebuffers are still reached through
    // the reference, so the renderer must outlive it.
    explicit RawFrame(Renderer::Impl& r) : r_(r), plan_(r.plan), ui_(r.ui.vertices) {
        for (const auto& run : r.ui.runs) uiRuns_.push_back({run.id, GLint(run.first), GLsizei(run.count)});
        // Casters take their vertex array from `casts`, while the visible draws take theirs from
        // `buffers`.
        for (const DrawItem& c : plan_.shadow.casters) casters_.push_back({c.casts->vao, c.firstIndex, c.indexCount, c.model});
        // Filled in the order of the plan's views, because draw() pairs the two lists by index.
        for (const CameraView& v : plan_.views)
            views_.push_back({rawDraws(v.opaque), rawDraws(v.decals), rawDraws(v.blended), glm::inverse(v.viewProj)});
        // These layouts go with FxVertex and UiVertex; a changed vertex struct needs its list
        // changed too.
        fx_.init({{3, false}, {2, false}, {4, true}}, sizeof(FxVertex));
        uiStream_.init({{2, false}, {2, false}, {4, true}}, sizeof(UiVertex));
    }
    // Releasing the streams is GL work, so the context must still exist at this point.
    ~RawFrame() {
        fx_.release();
        uiStream_.release();
    }

    void draw() {
        const FramePlan& p = plan_;
        if (p.shadow.on) {
            glBindFramebuffer(GL_FRAMEBUFFER, r_.shadowMap.fbo);
            glViewport(0, 0, p.shadow.size, p.shadow.size);
            // glClear obeys the depth mask, so depth writes must be on before the clear or the old
            // shadow map would remain.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth slightly away from the light, so that lit surfaces do not
            // shadow themselves.
            glPolygonOffset(1.5f, 3.f);
            glUseProgram(r_.depthProg);
            glUniformMatrix4fv(r_.depthViewProj, 1, GL_FALSE, &p.shadow.viewProj[0][0]);
            for (const Caster& c : casters_) {
                glBindVertexArray(c.vao);
                glUniformMatrix4fv(r_.depthModel, 1, GL_FALSE, &c.model[0][0]);
                // Indices are 4 bytes each: a first index of 300 becomes byte offset 1200.
                glDrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(c.first) * 4));
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, r_.frame.fbo);
        glViewport(0, 0, p.size.x, p.size.y);
        glDepthMask(GL_TRUE);
        glClearColor(0.08f, 0.08f, 0.1f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < p.views.size(); ++i) drawView(p.views[i], views_[i]);
        drawUi();
        // Waits for the driver to finish. Without it the caller's clock would measure little more
        // than queueing the calls, and the remaining work would fall into the next renderer frame.
        glFinish();
    }

private:
    struct Caster {
        unsigned vao;
        uint32_t first, count;
        Mat4 model;
    };
    struct View {
        std::vector<RawDraw> opaque, decals, blended;
        Mat4 invViewProj;
    };
    struct UiRun {
        unsigned texture;
        GLint first;
        GLsizei count;
    };

    // Expects `m` to be the program in use, since the uniforms go to the current one, and binds
    // each texture to whichever unit is active. State is set again for each draw, even when it
    // repeats the previous one.
    void meshes(const MeshProgram& m, const std::vector<RawDraw>& draws) {
        for (const RawDraw& d : draws) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, d.texture);
            glBindVertexArray(d.vao);
            glUniformMatrix4fv(m.model, 1, GL_FALSE, &d.model[0][0]);
            glUniformMatrix3fv(m.normalMat, 1, GL_FALSE, &d.normal[0][0]);
            glUniform4fv(m.color, 1, &d.color[0]);
            glUniform4fv(m.uvTransform, 1, &d.uvTransform[0]);
            glUniform1i(m.unlit, d.unlit);
            glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(d.first) * 4));
        }
    }

    void drawView(const CameraView& v, const View& raw) {
        const bool shadows = plan_.shadow.on;
        // The quality level selects a program only when the plan has shadows; otherwise program 0
        // serves.
        const MeshProgram& m = r_.meshProgs[shadows ? int(plan_.level) : 0];
        // A color camera clears both buffers, and Nothing keeps what earlier cameras drew. The
        // remaining modes clear depth alone, so this camera's meshes are not hidden by those of an
        // earlier one.
        if (v.clearMode == ClearMode::Color) {
            glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (v.clearMode != ClearMode::Nothing) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        useViewProgram(m, v, shadows ? &plan_.shadow : nullptr, r_.shadowMap.depthTexture);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Clockwise triangles count as front faces here, the reverse of GL's default; with the
        // default, culling would remove the wrong side.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        meshes(m, raw.opaque);
        // The sky follows the opaque meshes so that the depth test can reject pixels they already
        // cover. It writes no depth itself.
        if (v.clearMode == ClearMode::Sky) {
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(r_.skyProg);
            glUniformMatrix4fv(r_.su.invViewProj, 1, GL_FALSE, &raw.invViewProj[0][0]);
            glUniform3fv(r_.su.sky, 1, &v.sky[0]);
            glUniform3fv(r_.su.horizon, 1, &v.horizon[0]);
            glUniform3fv(r_.su.toSun, 1, &v.toSun[0]);
            glUniform3fv(r_.su.sunColor, 1, &v.skySun[0]);
            // A core profile context needs a vertex array bound even for a draw that reads no
            // attributes.
            glBindVertexArray(r_.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // Decals and see-through meshes use the mesh program again. Its view uniforms are
            // still set, as GL keeps them with the program.
            glUseProgram(m.id);
            glEnable(GL_CULL_FACE);
        }
        glEnable(GL_BLEND);
        // Alpha has its own source factor of one: 0.5 drawn over 1 leaves 0.5 + 0.5 = 1, where the
        // color factors would leave 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are still tested against depth but do not write it, so they cannot
        // hide one another.
        glDepthMask(GL_FALSE);
        if (!raw.decals.empty()) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // The negative offset pulls decals towards the camera, so they do not flicker against
            // the surface they lie on.
            glPolygonOffset(-1.f, -4.f);
            meshes(m, raw.decals);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        meshes(m, raw.blended);
        glDisable(GL_CULL_FACE);
        if (!v.fx.empty()) {
            // Effects sample the frame's depth texture, and GL leaves reading a texture attached
            // to the current framebuffer undefined. Hence the target without depth, and the depth
            // test switched off.
            glBindFramebuffer(GL_FRAMEBUFFER, r_.frame.colorOnly);
            glDisable(GL_DEPTH_TEST);
            glUseProgram(r_.fxProg);
            glUniformMatrix4fv(r_.fu.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, r_.frame.depthTexture);
            glUniform1i(r_.fu.depth, 1);
            glActiveTexture(GL_TEXTURE0);
            glUniform2f(r_.fu.nearFar, v.nearClip, v.farClip);
            fx_.upload(v.fx.data(), v.fx.size() * sizeof(FxVertex));
            fx_.bind();
            auto run = [&](size_t first, size_t count, bool round, float softness) {
                if (!count) return;
                glUniform1i(r_.fu.round, round ? 1 : 0);
                glUniform1f(r_.fu.softness, softness);
                glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
            };
            // `alphaVerts` is an end position while `tracerVerts` is a count. With lineVerts 6,
            // alphaVerts 18, tracerVerts 12 and 48 vertices, the four runs start at 0, 6, 18 and
            // 30 and hold 6, 12, 12 and 18.
            run(0, v.lineVerts, false, 0.02f);
            run(v.lineVerts, v.alphaVerts - v.lineVerts, true, 0.5f);
            // From here on effects add their light to the picture instead of covering it.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            run(v.alphaVerts, v.tracerVerts, false, 0.02f);
            run(v.alphaVerts + v.tracerVerts, v.fx.size() - v.alphaVerts - v.tracerVerts, true, 0.5f);
            // The depth texture is unbound before the framebuffer that uses it returns, and unit 0
            // becomes active again for the mesh and UI textures.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindFramebuffer(GL_FRAMEBUFFER, r_.frame.fbo);
            glEnable(GL_DEPTH_TEST);
        }
        // The next view's depth clear needs depth writes on.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Runs after the last view with the depth test off, so the UI lies over the scene. Runs are
    // drawn in stored order, later ones on top.
    void drawUi() {
        if (ui_.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(r_.uiProg);
        glUniform2f(r_.uiScreen, float(plan_.size.x), float(plan_.size.y));
        glUniform1i(r_.uiTex, 0);
        glActiveTexture(GL_TEXTURE0);
        uiStream_.upload(ui_.data(), ui_.size() * sizeof(UiVertex));
        uiStream_.bind();
        for (const UiRun& run : uiRuns_) {
            if (!run.count) continue;
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
        }
        glDisable(GL_BLEND);
    }

    Renderer::Impl& r_;
    FramePlan plan_;
    std::vector<UiVertex> ui_;
    std::vector<UiRun> uiRuns_;
    std::vector<Caster> casters_;
    std::vector<View> views_;
    gpu::Stream fx_, uiStream_;  // its own streams of the frame's effect and UI vertices
};

void BM_RendererAgainstPlainGl(benchmark::State& state) {
    registerEngineTypes();
    game::registerGameTypes();
    Resources::setDataRoot(TD_SOURCE_DIR "/data");
    PrefsStore::instance().openInMemory();
    PrefsStore::instance().setInt("StartPopupShown", 1);
    World w;
    w.makeCurrent();
    w.system<Input>();
    installSceneLoader(w);
    if (!attachOffscreenRenderer(w, 1280, 720, GlApi::Desktop33)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    if (!w.loadSceneNow("Town Scene")) {
        state.SkipWithError("the town does not load");
        return;
    }
    Renderer* r = w.findSystem<Renderer>();
    r->setMeasureDriver(true);
    r->setRedrawAlways(true);
    // 240 steps are four seconds of game time. After them only render() is called, not step(), so
    // the scene stays as it is.
    for (int i = 0; i < 240; ++i) w.step(1.f / 60);  // past the loading screen; then held still
    std::unique_ptr<RawFrame> raw[3];
    for (int q = 0; q < 3; ++q) {
        r->setQuality(QualitySetting(q));
        for (int i = 0; i < 3; ++i) r->render(w);
        raw[q] = std::make_unique<RawFrame>(r->internals());
        // The plain loop draws the very picture the renderer drew.
        std::vector<uint8_t> theirs, ours;
        int wd = 0, ht = 0;
        // The renderer's pixels are read before draw() overwrites the same framebuffer.
        r->readPixels(theirs, wd, ht);
        raw[q]->draw();
        r->readPixels(ours, wd, ht);
        // Compared byte for byte: a single differing pixel skips the benchmark, since times for
        // two different pictures would say nothing about the renderer's overhead.
        if (ours != theirs) {
            state.SkipWithError(fmt::format("the plain loop draws another picture at {}", qualityName(RenderQuality(q))).c_str());
            return;
        }
    }
    double mine[3] = {}, plain[3] = {};
    int draws[3] = {};
    for (auto _ : state) {
        for (int q = 0; q < 3; ++q) {
            r->setQuality(QualitySetting(q));
            r->render(w);
            // Both parts are added because the plain loop's time also includes its glFinish.
            mine[q] += r->stats().submitMs + r->stats().finishMs;
            draws[q] = r->stats().drawCalls;
            auto t0 = Clock::now();
            raw[q]->draw();
            plain[q] += msSince(t0);
        }
    }
    const double n = double(state.iterations());
    const char* names[] = {"low", "medium", "high"};
    for (int q = 0; q < 3; ++q) {
        state.counters[fmt::format("{}_ms", names[q])] = mine[q] / n;
        state.counters[fmt::format("{}_plain_ms", names[q])] = plain[q] / n;
        // A ratio of totals, in which the iteration count cancels out: 12 ms against 10 ms gives
        // 1.2.
        state.counters[fmt::format("{}_vs_plain", names[q])] = mine[q] / plain[q];
        state.counters[fmt::format("{}_draws", names[q])] = draws[q];
    }
    // The raw frames refer to the renderer and own GL streams, so they go before the world does.
    raw[0].reset();
    raw[1].reset();
    raw[2].reset();
}
// Repetitions add "/repeats:3" to the run's name, which the goals below must repeat.
BENCHMARK(BM_RendererAgainstPlainGl)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

// Run and counter names must match exactly, or the ratio line is left out without a message. Of
// three repetitions at 1.1, 1.15 and 1.3 the median 1.15 is printed.
TD_COUNTER_GOAL("renderer / plain GL loop, low", "BM_RendererAgainstPlainGl/repeats:3", "low_vs_plain", 1.2);
TD_COUNTER_GOAL("renderer / plain GL loop, medium", "BM_RendererAgainstPlainGl/repeats:3", "medium_vs_plain", 1.2);
TD_COUNTER_GOAL("renderer / plain GL loop, high", "BM_RendererAgainstPlainGl/repeats:3", "high_vs_plain", 1.2);
TD_BENCH_MAIN()
