// The recorded bot mission played back as --timedemo --offscreen plays it (1280x720), every
// frame drawn at all three quality levels in turn, so that the levels meet the same frames and
// the same load on the machine: each frame steps the game with the renderer at one level (in
// rotation) and then draws the same moment at the other two. A level's frame time is the
// frame's game code (the step less its drawing) plus that level's drawing. Printed: each level's
// P50 and P90, and Medium and High as ratios to Low. Goals: Medium P50 at most 1.6 x Low's,
// High P50 at most 2.5 x Low's. (Resident memory per level needs a process of its own: run
// towndefuse --timedemo with --quality.) The replay must keep to its recorded state throughout.
//
//   bench_timedemo_levels [--levels N] [RECORDING]
//
// RECORDING defaults to tests/recordings/bot_mission_1.jsonl; --levels 2 draws Low and Medium
// only (for a build whose High does not finish).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/runtime/engine_types.h"
#include "engine/runtime/recording.h"
#include "engine/runtime/replay.h"
#include "game/game_types.h"

using namespace engine;

namespace {

using SteadyClock = std::chrono::steady_clock;
double msSince(SteadyClock::time_point t) { return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

}  // namespace

int main(int argc, char** argv) {
    std::string file = TD_SOURCE_DIR "/tests/recordings/bot_mission_1.jsonl";
    int levels = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--levels" && i + 1 < argc) levels = std::clamp(std::atoi(argv[++i]), 1, 3);
        else file = argv[i];
    }
    Recording rec;
    std::string error;
    if (!readRecording(file, rec, error)) {
        std::fprintf(stderr, "cannot replay %s\n", error.c_str());
        return 1;
    }
    registerEngineTypes();
    game::registerGameTypes();
    Log::setPrintLevel(LogLevel::Error);
    Random::seed(rec.header.seed);
    PrefsStore& prefs = PrefsStore::instance();
    prefs.openInMemory();
    for (const PrefsStore::Entry& e : rec.header.prefs) {
        if (e.kind == PrefsStore::Kind::Int) prefs.setInt(e.key, e.intValue);
        else if (e.kind == PrefsStore::Kind::Float) prefs.setFloat(e.key, e.floatValue);
        else prefs.setString(e.key, e.stringValue);
    }
    Resources::setDataRoot(TD_SOURCE_DIR "/data");
    StaticMeshBatch::setDarkenCorners(true);

    World w;
    installSceneLoader(w);
    w.system<Input>().setScreenSize(rec.header.screen);
    Camera::setScreenSize(rec.header.screen);
    const std::string scene = rec.header.scene;
    auto owned = std::make_unique<Replay>(w, std::move(rec), nullptr);
    Replay& replay = *owned;
    w.addSystem(typeid(Replay), std::move(owned));
    if (!w.loadSceneNow(scene) || !attachOffscreenRenderer(w, 1280, 720)) {
        std::fprintf(stderr, "the start scene or the offscreen renderer is not available here\n");
        return 1;
    }
    Renderer& r = *w.findSystem<Renderer>();
    r.setMeasureDriver(true);  // each drawing finished before the next starts

    std::vector<double> frame[3];
    int turn = 0;
    while (!replay.done() && !w.quitRequested()) {
        const float dt = replay.beginNext();
        const int first = turn++ % levels;
        r.setQuality(QualitySetting(first));
        const auto t0 = SteadyClock::now();
        w.step(dt);
        const double step = msSince(t0), drawn = r.stats().submitMs + r.stats().finishMs;
        const double code = std::max(0.0, step - drawn);
        frame[first].push_back(step);
        for (int k = 1; k < levels; ++k) {
            const int q = (first + k) % levels;
            r.setQuality(QualitySetting(q));
            r.render(w);
            frame[q].push_back(code + r.stats().submitMs + r.stats().finishMs);
        }
    }
    replay.finish();
    std::cout << replay.summary() << "\n\n";
    const char* names[] = {"low", "medium", "high"};
    for (int q = 0; q < levels; ++q)
        std::printf("%-8s %zu frames, frame time P50 %7.2f ms, P90 %7.2f ms\n", names[q], frame[q].size(), percentile(frame[q], 0.5),
                    percentile(frame[q], 0.9));
    const double low = percentile(frame[0], 0.5);
    std::printf("\n%-58s %8s %8s\n", "ratio (same run)", "value", "goal");
    const double goals[] = {1, 1.6, 2.5};
    for (int q = 1; q < levels; ++q) {
        const double v = percentile(frame[q], 0.5) / low;
        std::printf("%-58s %8.2f %7s%.2f %s\n", (std::string("timedemo P50, ") + names[q] + " / low").c_str(), v, "<= ", goals[q],
                    v <= goals[q] ? "ok" : "OVER");
    }
    return replay.diverged() ? 3 : 0;
}
