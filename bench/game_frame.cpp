// One headless frame of the training range, as `towndefuse --headless --scene Training` steps
// it: the player, props, barrels, the bomb and every engine system.
//
// Kept figure: before the UI layout, audio mixing and routine work this frame took 34 µs on the
// development machine (a shared 2023 x86-64 box, RelWithDebInfo). Goal: at most half of it; the
// "vs_before" counter is this run's frame over those 34 µs (only meaningful on a comparable
// machine; rebuild the old commit beside the new one to compare elsewhere).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

using namespace engine;

namespace {

void BM_TrainingRangeHeadlessFrame(benchmark::State& state) {
    registerEngineTypes();
    game::registerGameTypes();
    PrefsStore::instance().openInMemory();
    Resources::setDataRoot(TD_SOURCE_DIR "/data");
    World w;
    installSceneLoader(w);
    if (!w.loadSceneNow("Training")) {
        state.SkipWithError("the training scene did not load");
        return;
    }
    for (int i = 0; i < 120; ++i) w.step(1.f / 60.f);  // settled: first frames, routines under way
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) w.step(1.f / 60.f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["objects"] = double(w.objectCount());
    constexpr double kBeforeSeconds = 34e-6;
    if (state.iterations() > 0) state.counters["vs_before"] = seconds / double(state.iterations()) / kBeforeSeconds;
}
BENCHMARK(BM_TrainingRangeHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
