#pragma once
// Routines: logic that runs across frames, written as C++20 coroutines returning `Routine`.
//
//   Routine BlinkCo() {
//       for (;;) { co_await waitSeconds(0.5f); light->toggle(); }
//   }
//   RoutineHandle h = startRoutine(BlinkCo());
//
// Starting a routine runs it synchronously up to its first suspension and returns a handle.
// Suspensions (each lasts at least until the next frame):
//   co_await nextFrame();            resumes after the next frame tick
//   co_await waitSeconds(s);         s seconds of scaled time (frozen at time scale 0)
//   co_await waitRealSeconds(s);     s seconds of real time
//   co_await endOfFrame();           at the end of the frame (after drawing)
//   co_await handle;                 until another routine has finished
//   co_await SubCo();                starts SubCo under the same owner and waits for it
// A routine belongs to a component and stops when that component's object is deactivated or
// destroyed, or through stopRoutine / stopAllRoutines. A stopped routine's frame is freed;
// stopping a finished routine is harmless. A routine that was made but never started is freed
// with its `Routine` value.
#include <cstdint>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/coroutine.h"
#include "engine/core/id.h"

namespace engine {

class Scheduler;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind { None, Frame, Scaled, Real, EndOfFrame, Routine };

class Routine {
public:
    struct promise_type {
        promise_type() = default;  // keeps g++ from treating the promise as an aggregate
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        Scheduler* scheduler = nullptr;
        const Clock* clock = nullptr;  // the scheduler's
        uint64_t routineId = 0;
        Id owner{};
        WaitKind wait = WaitKind::None;
        double until = 0;
        uint64_t minFrame = 0;
        RoutineHandle waitFor{};
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    explicit operator bool() const { return bool(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // co_await SubCo(): the sub-routine starts under the awaiting routine's owner; the awaiting
    // routine resumes after it has finished (at once when it finished within its first step).
    struct SubAwaiter;
    SubAwaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

// Awaitables. They record the wait in the promise; the scheduler resumes the routine.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    RoutineHandle other{};
    // Waiting for a routine that already finished (or never ran) does not suspend.
    bool await_ready() const noexcept { return kind == WaitKind::Routine && !other; }
    // Inline: every suspension of every routine goes through here.
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.waitFor = other;
        const uint64_t frame = p.clock ? p.clock->frameCount : 0;
        p.minFrame = kind == WaitKind::EndOfFrame ? frame : frame + 1;
        if (kind == WaitKind::Scaled) p.until = (p.clock ? p.clock->time : 0) + seconds;
        else if (kind == WaitKind::Real) p.until = (p.clock ? p.clock->realtimeSinceStartup : 0) + seconds;
    }
    void await_resume() const noexcept {}
};

struct Routine::SubAwaiter {
    Routine sub;
    bool await_ready() const noexcept { return !sub; }
    // Starts the sub-routine; false (go on at once) when it finished within its first step.
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::SubAwaiter Routine::operator co_await() && { return SubAwaiter{std::move(*this)}; }

inline WaitAwaiter nextFrame() { return {WaitKind::Frame}; }
inline WaitAwaiter waitSeconds(double s) { return {WaitKind::Scaled, s}; }
inline WaitAwaiter waitRealSeconds(double s) { return {WaitKind::Real, s}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaiter waitFor(RoutineHandle r) { return {WaitKind::Routine, 0, r}; }
inline WaitAwaiter operator co_await(RoutineHandle r) { return waitFor(r); }

}  // namespace engine
