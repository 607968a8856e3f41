#include "engine/core/clock.h"

#include <algorithm>

namespace engine {

float Clock::advance(float realDt) {
    realDt = std::max(0.f, realDt);
    unscaledDeltaTime = realDt;
    realtimeSinceStartup += realDt;
    float capped = std::min(realDt, maximumDeltaTime);
    deltaTime = capped * std::max(0.f, timeScale);
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    time += deltaTime;
    timeSinceLevelLoad += deltaTime;
    ++frameCount;
    return deltaTime;
}

}  // namespace engine
