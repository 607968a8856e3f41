#pragma once
// The player template with the shipped mission HUD on a 1280x720 screen (one canvas unit is one
// pixel), and a finger's gestures on it: down, move and up at screen pixels or on a HUD element.
#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"
#include "game/hud/game_ui.h"
#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/player/joystick.h"
#include "game/player/smooth_mouse_look.h"
#include "tests/game/player/combat_fixture.h"

namespace combat_test {

struct TouchPlayer : CombatWorld {
    game::FPSPlayer* player = nullptr;
    game::InputControl* in = nullptr;
    game::SmoothMouseLook* look = nullptr;
    game::GameUI* hud = nullptr;
    game::Controls* controls = nullptr;
    game::Joystick* stick = nullptr;

    // A free part of the screen: no button, no stick (readouts and the crosshair let touches by).
    static constexpr engine::Vec2 kFree{700, 500};

    explicit TouchPlayer(bool withHud = true) {
        floor();
        spawn("Templates/Player/Player", {0, 1, 0});
        if (withHud) spawn("Templates/UI/GameUI");
        h.step(2);
        player = h.world().find("FPS Player")->component<game::FPSPlayer>();
        in = player->InputComponent.get();
        look = player->MouseLookComponent.get();
        if (withHud) {
            hud = h.find<game::GameUI>("GameUI");
            controls = h.find<game::Controls>("GameUI/Controls");
            stick = h.find<game::Joystick>("GameUI/Joystick");
        }
    }

    engine::GameObject& element(const std::string& path) { return *h.find("GameUI/" + path); }
    engine::Vec2 centre(const std::string& path) {
        engine::layoutUi(h.world());
        return element(path).component<engine::RectTransform>()->screenRect().center();
    }
    // The stick's centre plus a deflection (each axis -1..1 at the rim).
    engine::Vec2 onStick(engine::Vec2 deflection) {
        const engine::Rect r = element("Joystick").component<engine::RectTransform>()->screenRect();
        return r.center() + deflection * r.size() * 0.5f;
    }

    void down(int finger, engine::Vec2 at) { input().queueTouch(finger, engine::TouchPhase::Began, at); }
    void move(int finger, engine::Vec2 to) { input().queueTouch(finger, engine::TouchPhase::Moved, to); }
    void up(int finger, engine::Vec2 at) { input().queueTouch(finger, engine::TouchPhase::Ended, at); }
};

}  // namespace combat_test
