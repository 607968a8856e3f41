#pragma once
// Set-up shared by the scenario tests that play the game's own templates headless: the game's
// types, the shipped data folder and the input state, plus the gestures a player makes.
#include <string>

#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "game/game_types.h"
#include "tests/support/headless.h"

namespace scenario {

class GameScene {
public:
    GameScene() : previousRoot_(engine::Resources::dataRoot()) {
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        h.world().makeCurrent();
    }
    ~GameScene() { engine::Resources::setDataRoot(previousRoot_); }

    engine::Input& input() { return h.world().system<engine::Input>(); }

    // A finger on a free part of the screen drags the view `right` degrees to the right and
    // `down` degrees down (the look turns 0.15 degrees a pixel), then lifts.
    void dragLook(float right, float down) {
        const engine::Vec2 at{900, 400};
        const engine::Vec2 to = at + engine::Vec2(right, -down) / 0.15f;
        input().queueTouch(3, engine::TouchPhase::Began, at);
        h.step(1);
        input().queueTouch(3, engine::TouchPhase::Moved, to);
        h.step(1);
        input().queueTouch(3, engine::TouchPhase::Ended, to);
    }
    void dragLookDown(float degrees) { dragLook(0, degrees); }

    // The desktop player's click on the view: captures the mouse, so that its buttons fire and
    // aim (true when the game wanted it captured, as it does while a player can look).
    bool captureMouse() { return input().captureMouse(); }

    engine::test::HeadlessWorld h;

private:
    std::string previousRoot_;
};

}  // namespace scenario
