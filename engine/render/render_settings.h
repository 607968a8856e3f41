#pragma once
// Scene-wide look: ambient light, fog and the sky gradient. The renderer uses the first
// enabled RenderSettings on an active object; without one, the defaults below apply. Colours
// are as a picture shows them (sRGB); the renderer lights in linear light. With fog on, the
// sky's horizon is the fog colour, so distant geometry melts into the sky.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class FogMode { Linear = 0, Exponential = 1, ExponentialSquared = 2 };

class RenderSettings : public Component {
public:
    Color ambientColor{0.46f, 0.50f, 0.58f, 1};        // light from the sky, on faces looking up
    Color ambientGroundColor{0.36f, 0.33f, 0.29f, 1};  // light from the ground, on faces looking down
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.6f, 0.65f, 0.7f, 1};
    float fogDensity = 0.01f;   // exponential modes
    float fogStart = 20;        // linear mode, metres
    float fogEnd = 300;
    Color skyColor{0.25f, 0.45f, 0.80f, 1};      // straight up
    Color horizonColor{0.70f, 0.80f, 0.90f, 1};  // at the horizon and below
};

}  // namespace engine
