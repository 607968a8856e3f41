#pragma once
// A light. Directional lights shine along their object's forward axis; point lights shine from
// their object's position out to `range`. Switch one on and off with setEnabled (the bomb's
// blinking danger light). The renderer uses the brightest directional light and up to
// kMaxPointLights point lights nearest the camera.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class LightType { Directional = 0, Point = 1 };

class Light : public Component {
public:
    static constexpr int kMaxPointLights = 8;

    LightType type = LightType::Point;  // "lightType" in data files
    Color color = Color::white();
    float intensity = 1;   // multiplies color; 0 is dark
    float range = 10;      // metres, point lights only
};

}  // namespace engine
