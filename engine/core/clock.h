#pragma once
// The game clock. Scaled time stops at time scale 0; real time never does. A headless run
// steps it by a fixed frame time, so runs are deterministic.
#include <cstdint>

namespace engine {

struct Clock {
    float timeScale = 1.f;
    float deltaTime = 0.f;          // scaled time of this frame (capped real time × timeScale)
    float unscaledDeltaTime = 0.f;  // real time of this frame, uncapped
    float smoothDeltaTime = 0.f;    // exponentially smoothed scaled frame time
    double time = 0.0;              // scaled seconds since start
    double timeSinceLevelLoad = 0.0;
    double realtimeSinceStartup = 0.0;
    float fixedDeltaTime = 0.02f;   // physics step
    float maximumDeltaTime = 1.f / 3.f;  // cap on one frame's scaled time
    uint64_t frameCount = 0;
    // A frame's real time counts as at most this (a machine that slept for a day woke into one
    // frame): the real clock, and what a recording keeps of it, stay within sane numbers.
    static constexpr float kMaxRealDeltaTime = 3600.f;

    // Advances by one frame of `realDt` seconds. Returns the scaled delta.
    float advance(float realDt);
    void resetLevelTime() { timeSinceLevelLoad = 0.0; }
};

}  // namespace engine
