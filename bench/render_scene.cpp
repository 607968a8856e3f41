// Frame cost of a shipped scene drawn offscreen at 1280x720 (GL 3.3 core), the scene and its
// game code running as in the game. Counters split the renderer's frame into its own CPU work
// (collecting, sorting, building quads, issuing GL calls: submit_ms) and the wait for the GL
// driver to finish it (finish_ms, glFinish); own_share_% is the renderer's CPU part of that.
//
// Run: bench_render_scene [--scene NAME] [--data DIR] [--benchmark_min_time=2]
// (default: the Training scene of the source tree's data folder)
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/render/offscreen.h"
#include "engine/runtime/engine_types.h"
#include "engine/runtime/scene_names.h"
#include "game/game_types.h"

using namespace engine;

namespace {

std::string gScene = "Training";
std::string gData = TD_SOURCE_DIR "/data";

struct Measured {
    double submitMs = 0, finishMs = 0;
    int drawCalls = 0, triangles = 0;
};

// Loads the scene, settles it and measures `state`'s iterations.
bool measureScene(benchmark::State& state, Measured& m) {
    World w;
    w.makeCurrent();
    w.system<Input>();
    installSceneLoader(w);
    if (!attachOffscreenRenderer(w, 1280, 720, GlApi::Desktop33)) {
        state.SkipWithError("no offscreen GL context");
        return false;
    }
    if (!w.loadSceneNow(gScene)) {
        state.SkipWithError(fmt::format("scene '{}' does not load", gScene).c_str());
        return false;
    }
    Renderer* r = w.findSystem<Renderer>();
    r->setMeasureDriver(true);
    for (int i = 0; i < 30; ++i) w.step(1.f / 60);  // uploads, glyphs, the first settling
    int frames = 0;
    for (auto _ : state) {
        w.step(1.f / 60);
        m.submitMs += r->stats().submitMs;
        m.finishMs += r->stats().finishMs;
        ++frames;
    }
    m.submitMs /= frames;
    m.finishMs /= frames;
    m.drawCalls = r->stats().drawCalls;
    m.triangles = r->stats().triangles;
    return true;
}

void BM_SceneFrame1280x720(benchmark::State& state) {
    Measured m;
    if (!measureScene(state, m)) return;
    double render = m.submitMs + m.finishMs;
    state.counters["submit_ms"] = m.submitMs;
    state.counters["finish_ms"] = m.finishMs;
    state.counters["render_ms"] = render;
    state.counters["own_share_%"] = 100 * m.submitMs / render;
    state.counters["draw_calls"] = m.drawCalls;
    state.counters["triangles"] = m.triangles;
    state.SetLabel(gScene);
}
BENCHMARK(BM_SceneFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Our own option first; the rest goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) gScene = argv[++i];
        else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) gData = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (!isSafeSceneName(gScene)) {
        fmt::print(stderr, "'{}' is not a scene name\n", gScene);
        return 2;
    }
    registerEngineTypes();
    game::registerGameTypes();
    Resources::setDataRoot(gData);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
