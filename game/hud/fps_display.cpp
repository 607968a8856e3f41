/*
 * Smooths the unscaled frame time on each tick and draws it as a debug label sized from the
 * current screen height.
 */
#include "game/hud/fps_display.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/render/debug_label.h"

namespace game {

void FPSDisplay::onTick() {
    // With 16.7 ms frames the first tick gives 1.67 ms, the second about 3.2 ms.
    deltaTime += (world().clock().unscaledDeltaTime - deltaTime) * 0.1f;

    const engine::Vec2 screen = world().system<engine::Input>().screenSize();
    const int w = int(screen.x), h = int(screen.y);
    // Integer division rounds down: a height of 1080 gives 21.
    const int size = (h * 2) / 100;
    engine::LabelStyle style;
    style.fontSize = size;
    style.color = engine::Color::rgba(0, 0, 0.5f, 1);
    style.alignment = engine::TextAnchor::UpperLeft;
    // Avoids dividing by zero while the smoothed time is still 0.
    const float fps = deltaTime > 0 ? 1.f / deltaTime : 0.f;
    engine::Debug::label({0, 0, float(w), float(size)}, fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.f, fps),
                         style);
}

void registerFPSDisplayTypes() {
    engine::TypeRegistry::instance().add<FPSDisplay>("FPSDisplay").state("deltaTime", &FPSDisplay::deltaTime);
}

}  // namespace game
