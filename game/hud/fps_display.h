#pragma once
// FPSDisplay: a diagnostic label in the top-left corner with the smoothed frame time and rate,
// "16.7 ms (60 fps)", shown only while the player's frame-time counter setting is on (Prefs; off
// by default): white over a dark shadow, 2.5% of the screen's height (at least kMinFontSize
// pixels), so it reads over any scene. The frame time is smoothed
// exponentially (a tenth of the way to each new frame's time) from 0, so the first frames read
// low times and high rates and it settles within a few dozen frames. It measures real frame time:
// a paused game still shows how fast it draws.
#include "engine/core/component.h"

namespace game {

class FPSDisplay : public engine::Component {
public:
    static constexpr int kMinFontSize = 16;  // pixels
    static bool Shown();                     // the setting is on
    static int FontSize(int screenHeight);   // pixels

protected:
    void onTick() override;

private:
    friend void registerFPSDisplayTypes();
    float deltaTime = 0;  // smoothed frame time, seconds
};

void registerFPSDisplayTypes();

}  // namespace game
