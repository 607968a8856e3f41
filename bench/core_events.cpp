// Raising a typed event with 100 handlers: member handlers on components (checked for a
// destroyed owner on every raise) and free callables, against 100 plain calls in the same run.
// Goal: a component handler at most 1.5 x a plain call.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"

#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

constexpr int kHandlers = 100;
int g_sink = 0;

struct Listener : Component {
    void onHit(int v) { g_sink += v; }
};

__attribute__((noinline)) void plainHandler(int v) {
    g_sink += v;
    benchmark::ClobberMemory();
}

void perHandler(benchmark::State& state) {
    state.counters["per_handler"] = benchmark::Counter(
        double(kHandlers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Raise100ComponentHandlers(benchmark::State& state) {
    World w;
    Event<int> ev;
    for (int i = 0; i < kHandlers; ++i) ev.subscribe(&w.createObject("l").addComponent<Listener>(), &Listener::onHit);
    for (auto _ : state) ev.raise(1);
    perHandler(state);
}
BENCHMARK(BM_Raise100ComponentHandlers);

void BM_Raise100FreeHandlers(benchmark::State& state) {
    Event<int> ev;
    for (int i = 0; i < kHandlers; ++i) ev.subscribe([](int v) { plainHandler(v); });
    for (auto _ : state) ev.raise(1);
    perHandler(state);
}
BENCHMARK(BM_Raise100FreeHandlers);

void BM_Plain100Calls(benchmark::State& state) {
    std::vector<void (*)(int)> fns(kHandlers, plainHandler);
    for (auto _ : state)
        for (auto* f : fns) f(1);
    perHandler(state);
}
BENCHMARK(BM_Plain100Calls);

TD_RATIO("component handler / plain call", "BM_Raise100ComponentHandlers", "BM_Plain100Calls", 1.5);
TD_RATIO("free handler / plain call", "BM_Raise100FreeHandlers", "BM_Plain100Calls", 0);

}  // namespace

TD_BENCH_MAIN()
