// Routines: the cost of starting and resuming them, set against a plain function call, a
// virtual call and a bare C++20 coroutine in the same run. Each benchmark handles 10,000 items
// per iteration; the "per_item" counter is the time per routine start, resume or call. The
// ratios at the end are the goals: resuming a routine (inside a whole frame) costs at most three
// virtual calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratios.h"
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

// 10,000 virtual calls on heap objects of two classes mixed at run time, so the compiler can
// neither see through the call nor inline it (as a component's onTick).
struct Ticker {
    virtual ~Ticker() = default;
    virtual void tick() = 0;
};
struct CountingTicker : Ticker {
    __attribute__((noinline)) void tick() override { ++g_sink; }
};
struct DoublingTicker : Ticker {
    __attribute__((noinline)) void tick() override { g_sink += 2; }
};

void BM_VirtualCall10k(benchmark::State& state) {
    std::vector<std::unique_ptr<Ticker>> objs;
    volatile int mix = 7;  // unknown to the compiler
    for (int i = 0; i < kCount; ++i) {
        if (i % mix == 0) objs.push_back(std::make_unique<DoublingTicker>());
        else objs.push_back(std::make_unique<CountingTicker>());
    }
    for (auto _ : state) {
        for (auto& o : objs) o->tick();
        benchmark::ClobberMemory();
    }
    perItem(state);
}
BENCHMARK(BM_VirtualCall10k);

// 10,000 bare coroutines (no scheduler, no waits): the floor of what a resume can cost.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

Bare BareForever() {
    for (;;) {
        ++g_sink;
        co_await std::suspend_always{};
    }
}

void BM_RawCoroutineResume10k(benchmark::State& state) {
    std::vector<std::coroutine_handle<Bare::promise_type>> hs;
    for (int i = 0; i < kCount; ++i) hs.push_back(BareForever().h);
    for (auto _ : state) {
        for (auto h : hs) h.resume();
        benchmark::ClobberMemory();
    }
    for (auto h : hs) h.destroy();
    perItem(state);
}
BENCHMARK(BM_RawCoroutineResume10k);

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

// The goal's figure: a frame of 10,000 routine resumes and 10,000 virtual calls in turn inside
// each iteration, each timed on its own (a load spike on a shared machine falls on both).
void BM_ResumeAgainstVirtualCall(benchmark::State& state) {
    World w;
    Owner& o = w.createObject("owner").addComponent<Owner>();
    for (int i = 0; i < kCount; ++i) o.startRoutine(Forever());
    std::vector<std::unique_ptr<Ticker>> objs;
    volatile int mix = 7;
    for (int i = 0; i < kCount; ++i) {
        if (i % mix == 0) objs.push_back(std::make_unique<DoublingTicker>());
        else objs.push_back(std::make_unique<CountingTicker>());
    }
    using Clock = std::chrono::steady_clock;
    double resumes = 0, calls = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.step(1.f / 60.f);
        auto t1 = Clock::now();
        for (auto& t : objs) t->tick();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        resumes += std::chrono::duration<double>(t1 - t0).count();
        calls += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    state.counters["ratio"] = calls > 0 ? resumes / calls : 0;
}
BENCHMARK(BM_ResumeAgainstVirtualCall)->UseManualTime();

TD_COUNTER_GOAL("routine resume (in a frame) / virtual call", "BM_ResumeAgainstVirtualCall/manual_time", "ratio", 3.0);
TD_RATIO("bare C++20 coroutine resume / virtual call", "BM_RawCoroutineResume10k", "BM_VirtualCall10k", 0);
TD_RATIO("routine start to end (in a frame) / virtual call", "BM_Start10kRoutinesPerFrame", "BM_VirtualCall10k", 0);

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

TD_BENCH_MAIN()
