// Frame cost of a shipped scene drawn offscreen at 1280x720 (GL 3.3 core) at each quality
// level, the scene and its game code running as in the game. Counters split the renderer's
// frame into its own CPU work (gathering, sorting, building quads, issuing GL calls: submit_ms)
// and the wait for the GL driver to finish it (finish_ms, glFinish); own_share_% is the
// renderer's CPU part of that. cpu_ms is the processor time the whole process spent a frame
// (the game, the renderer and a software GL driver's threads): steadier than the wall clock on
// a busy machine.
//
// BM_SceneFrame1280x720/<level> measures one level alone. BM_QualityRatios draws the levels in
// turns of a few frames within one run (so a busy machine slows them alike) and reports Medium
// and High as ratios to Low, of the mean frames and of each level's fastest frame (steadier
// where other work comes and goes): the targets are Medium at most 1.6 x Low.
//
// Run: bench_render_scene [--scene NAME] [--data DIR] [--benchmark_min_time=2]
// (default: the mission's town with its HUD, from the source tree's data folder). With
// LP_NUM_THREADS=0 a software GL driver draws on the calling thread, so the CPU column is the
// whole frame's work whatever else the machine runs.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <memory>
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

std::string gScene = "Town Scene";
std::string gData = TD_SOURCE_DIR "/data";

struct Scene {
    World w;
    Renderer* r = nullptr;
    // Loads the scene and settles it; false (the benchmark skipped) when it cannot.
    bool load(benchmark::State& state) {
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
        r = w.findSystem<Renderer>();
        r->setMeasureDriver(true);
        r->setRedrawAlways(true);
        for (int i = 0; i < 30; ++i) w.step(1.f / 60);  // uploads, glyphs, the first settling
        return true;
    }
};

// Processor time of the whole process so far, in milliseconds.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// One frame stepped and counted.
struct Sum {
    double submit = 0, finish = 0, cpu = 0;
    double fastest = 1e30;  // the cheapest frame: what a frame costs when nothing else runs
    int frames = 0;
    void step(World& w, Renderer& r) {
        double c0 = cpuMs();
        w.step(1.f / 60);
        cpu += cpuMs() - c0;
        submit += r.stats().submitMs;
        finish += r.stats().finishMs;
        fastest = std::min(fastest, r.stats().submitMs + r.stats().finishMs);
        ++frames;
    }
    double renderMs() const { return frames ? (submit + finish) / frames : 0; }
    double cpuPerFrame() const { return frames ? cpu / frames : 0; }
    double ownShare() const { return submit + finish > 0 ? 100 * submit / (submit + finish) : 0; }
};

void BM_SceneFrame1280x720(benchmark::State& state) {
    Scene s;
    if (!s.load(state)) return;
    auto level = RenderQuality(state.range(0));
    s.r->setQuality(QualitySetting(int(level)));
    for (int i = 0; i < 5; ++i) s.w.step(1.f / 60);  // the level's shadow map
    Sum sum;
    for (auto _ : state) sum.step(s.w, *s.r);
    state.counters["submit_ms"] = sum.submit / sum.frames;
    state.counters["finish_ms"] = sum.finish / sum.frames;
    state.counters["render_ms"] = sum.renderMs();
    state.counters["cpu_ms"] = sum.cpuPerFrame();
    state.counters["own_share_%"] = sum.ownShare();
    state.counters["draw_calls"] = s.r->stats().drawCalls;
    state.counters["triangles"] = s.r->stats().triangles;
    state.SetLabel(fmt::format("{} {}", gScene, qualityName(level)));
}
BENCHMARK(BM_SceneFrame1280x720)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QualityRatios(benchmark::State& state) {
    Scene s;
    if (!s.load(state)) return;
    constexpr int kTurn = 12, kSettle = 2;  // frames a level draws in a row; the first ones are not counted
    Sum sums[3];
    for (auto _ : state) {
        for (int q = 0; q < 3; ++q) {
            s.r->setQuality(QualitySetting(q));
            for (int i = 0; i < kSettle; ++i) s.w.step(1.f / 60);
            for (int i = kSettle; i < kTurn; ++i) sums[q].step(s.w, *s.r);
        }
    }
    double low = sums[0].renderMs();
    state.counters["low_ms"] = low;
    state.counters["medium_ms"] = sums[1].renderMs();
    state.counters["high_ms"] = sums[2].renderMs();
    state.counters["medium_vs_low"] = sums[1].renderMs() / low;
    state.counters["high_vs_low"] = sums[2].renderMs() / low;
    state.counters["medium_vs_low_cpu"] = sums[1].cpuPerFrame() / sums[0].cpuPerFrame();
    state.counters["medium_vs_low_fastest"] = sums[1].fastest / sums[0].fastest;
    state.counters["high_vs_low_fastest"] = sums[2].fastest / sums[0].fastest;
    state.counters["high_vs_low_cpu"] = sums[2].cpuPerFrame() / sums[0].cpuPerFrame();
    state.counters["low_own_%"] = sums[0].ownShare();
    state.counters["medium_own_%"] = sums[1].ownShare();
    state.counters["high_own_%"] = sums[2].ownShare();
    state.SetLabel(fmt::format("{}: Medium at most 1.6 x Low", gScene));
}
BENCHMARK(BM_QualityRatios)->Unit(benchmark::kMillisecond);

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
