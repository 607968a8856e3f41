/*
 * Blends each frame's real time into a running average, and draws that average as text when the
 * preference asks for it.
 */
#include "game/hud/fps_display.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/render/debug_label.h"
#include "game/app/prefs.h"

namespace game {

bool FPSDisplay::Shown() {
    const Prefs* prefs = Prefs::Instance();
    return prefs && prefs->IsFrameTimeShown();
}

// Multiplies before dividing, as 5 / 200 alone is 0 in whole numbers: 1080 gives 27, while 600
// gives 15 and is raised to 16.
int FPSDisplay::FontSize(int screenHeight) { return std::max(kMinFontSize, screenHeight * 5 / 200); }

void FPSDisplay::onTick() {
    // Runs before the setting is checked, so the average is already settled when the label is
    // switched on. From 0, steady 20 ms frames give 2 ms, then 3.8 ms.
    deltaTime += (world().clock().unscaledDeltaTime - deltaTime) * 0.1f;
    if (!Shown()) return;

    const engine::Vec2 screen = world().system<engine::Input>().screenSize();
    const int size = FontSize(int(screen.y));
    const float fps = deltaTime > 0 ? 1.f / deltaTime : 0.f;
    const std::string text = fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.f, fps);
    // White over a dark shadow a tenth of the size down and right: readable over sky and street.
    engine::LabelStyle style;
    style.fontSize = size;
    style.alignment = engine::TextAnchor::UpperLeft;
    // A size of 27 gives an inset of 6 and a shadow of 2.
    const float inset = float(std::max(2, size / 4)), shadow = float(std::max(1, size / 10));
    style.color = engine::Color::rgba(0, 0, 0, 0.85f);
    engine::Debug::label({inset + shadow, shadow, screen.x, float(size)}, text, style);
    style.color = engine::Color::white();
    engine::Debug::label({inset, 0, screen.x, float(size)}, text, style);
}

void registerFPSDisplayTypes() {
    engine::TypeRegistry::instance().add<FPSDisplay>("FPSDisplay").state("deltaTime", &FPSDisplay::deltaTime);
}

}  // namespace game
