/*
 * Cleans up a frame's real time, then advances the real clock by it and the game times by its
 * capped, scaled part.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Clock::advance(float realDt) {
    if (!std::isfinite(realDt) || realDt < 0) realDt = 0;  // no time at all, not a stall forever
    realDt = std::min(realDt, kMaxRealDeltaTime);
    unscaledDeltaTime = realDt;
    realtimeSinceStartup += realDt;
    // By default a 0.5 s frame gives 1/3 s here.
    float capped = std::min(realDt, maximumDeltaTime);
    deltaTime = capped * std::max(0.f, timeScale);
    // Frame 0 seeds the average, so frameCount must be incremented after this.
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    time += deltaTime;
    timeSinceLevelLoad += deltaTime;
    ++frameCount;
    return deltaTime;
}

}  // namespace engine
