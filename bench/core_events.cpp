// Raising a typed event with 100 handlers: member handlers on components (checked for a
// destroyed owner on every raise) and free callables, against 100 plain calls in the same run.
// Goal: a component handler at most 1.5 x a plain call (timed in turn within each iteration).
#include <benchmark/benchmark.h>

#include "bench/ratios.h"

#include <chrono>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Times three ways of making the same 100 additions to a shared total: an event calling component
// members, an event calling lambdas, and a loop over function pointers. Each benchmark subscribes
// or fills its list before the timed loop, then reports through the same per-handler counter. The
// ratios at the end pair the benchmarks by name, so renaming one means changing its string there
// too.
constexpr int kHandlers = 100;
int g_sink = 0;

struct Listener : Component {
    void onHit(int v) { g_sink += v; }
};

// Kept out of line and followed by a memory clobber, so the compiler can't fold the 100 additions
// into one.
__attribute__((noinline)) void plainHandler(int v) {
    g_sink += v;
    benchmark::ClobberMemory();
}

// The inverted rate gives time divided by handlers run: an iteration of 500 ns shows as 5 ns per
// handler.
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

// All three in turn inside each iteration, each timed over the same number of rounds: a busy
// machine's slow moments fall on all of them alike. The goal is taken from this one.
void BM_HandlersInTurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 2000;
    World w;
    Event<int> members, frees;
    for (int i = 0; i < kHandlers; ++i) {
        members.subscribe(&w.createObject("l").addComponent<Listener>(), &Listener::onHit);
        frees.subscribe([](int v) { plainHandler(v); });
    }
    std::vector<void (*)(int)> fns(kHandlers, plainHandler);
    double member = 0, free = 0, plain = 0;
    auto time = [](auto&& body) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) body();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        member += time([&] { members.raise(1); });
        plain += time([&] {
            for (auto* f : fns) f(1);
        });
        free += time([&] { frees.raise(1); });
    }
    state.counters["component_vs_plain"] = member / plain;
    state.counters["free_vs_plain"] = free / plain;
}
BENCHMARK(BM_HandlersInTurn)->Repetitions(5);

TD_RATIO("component handler / plain call", "BM_Raise100ComponentHandlers", "BM_Plain100Calls", 0);
TD_RATIO("free handler / plain call", "BM_Raise100FreeHandlers", "BM_Plain100Calls", 0);
TD_COUNTER_GOAL("component handler / plain call, in turn", "BM_HandlersInTurn/repeats:5", "component_vs_plain", 1.5);
TD_COUNTER_GOAL("free handler / plain call, in turn", "BM_HandlersInTurn/repeats:5", "free_vs_plain", 0);

}  // namespace

TD_BENCH_MAIN()
