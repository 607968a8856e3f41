// Routines: the cost of starting and resuming them, set against a plain function call in the
// same run. Each benchmark handles 10,000 items per iteration; the "per_item" counter is the
// time per routine start, resume or call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.h"

using namespace engine;

namespace {

constexpr int kCount = 10000;
int g_sink = 0;

struct Owner : Component {};

Routine Forever() {
    for (;;) {
        ++g_sink;
        co_await nextFrame();
    }
}

Routine OneFrame() {
    ++g_sink;
    co_await nextFrame();
    ++g_sink;
}

__attribute__((noinline)) void plainCall(int i) {
    g_sink += i;
    benchmark::ClobberMemory();
}

void perItem(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    state.counters["per_item"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: 10,000 calls of a function the compiler cannot inline.
void BM_PlainCall10k(benchmark::State& state) {
    void (*volatile fn)(int) = plainCall;
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) fn(i);
    perItem(state);
}
BENCHMARK(BM_PlainCall10k);

// 10,000 long-lived routines, each resumed once per frame: one frame per iteration.
void BM_Resume10kRoutinesPerFrame(benchmark::State& state) {
    World w;
    Owner& o = w.createObject("owner").addComponent<Owner>();
    for (int i = 0; i < kCount; ++i) o.startRoutine(Forever());
    for (auto _ : state) w.step(1.f / 60.f);
    perItem(state);
}
BENCHMARK(BM_Resume10kRoutinesPerFrame);

// 10,000 routines started (each runs to its first wait inside the start), then resumed to
// their end and freed by the next frame: the whole life of a short routine.
void BM_Start10kRoutinesPerFrame(benchmark::State& state) {
    World w;
    Owner& o = w.createObject("owner").addComponent<Owner>();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) o.startRoutine(OneFrame());
        w.step(1.f / 60.f);
    }
    perItem(state);
}
BENCHMARK(BM_Start10kRoutinesPerFrame);

// An empty frame, to subtract from the two above.
void BM_EmptyFrame(benchmark::State& state) {
    World w;
    w.createObject("owner").addComponent<Owner>();
    for (auto _ : state) w.step(1.f / 60.f);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

// Leaving a scene of N objects, each with a component running a routine (the routines stop
// with their components), set against the same scene without routines. Linear teardown keeps
// "per_component" flat as N doubles.
void tearDown(benchmark::State& state, bool routines) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>();
        w->setSceneLoader([](World&, const std::string&) { return true; });
        for (int i = 0; i < n; ++i) {
            Owner& o = w->createObject("owner").addComponent<Owner>();
            if (routines) o.startRoutine(Forever());
        }
        state.ResumeTiming();
        w->loadSceneNow("Next");
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["per_component"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_TearDownComponentsWithRoutines(benchmark::State& state) { tearDown(state, true); }
void BM_TearDownComponentsWithoutRoutines(benchmark::State& state) { tearDown(state, false); }
BENCHMARK(BM_TearDownComponentsWithRoutines)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TearDownComponentsWithoutRoutines)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
