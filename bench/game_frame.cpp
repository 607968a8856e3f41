// One headless frame of the training range, as `towndefuse --headless --scene Training` steps
// it: the player, props, barrels, the bomb, the HUD-less scene and every engine system.
#include <benchmark/benchmark.h>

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
    for (auto _ : state) w.step(1.f / 60.f);
    state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_TrainingRangeHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
