#pragma once
// Set-up shared by the scenario tests that play the game's own templates headless: the game's
// types, the shipped data folder and the input state, plus the gestures a player makes.
#include <cmath>
#include <string>

#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/game_types.h"
#include "game/player/smooth_mouse_look.h"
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

    // The player template's aim sensitivity, which a fresh install keeps: degrees of turn per
    // pixel of a finger's drag (or count of the captured mouse).
    static constexpr float kLookDegreesPerPixel = 0.15f;

    // A finger on a free part of the screen drags the view `right` degrees to the right and
    // `down` degrees down at `perPixel` degrees a pixel, then lifts.
    void dragLook(float right, float down, float perPixel = kLookDegreesPerPixel) {
        const engine::Vec2 at{900, 400};
        const engine::Vec2 to = at + engine::Vec2(right, -down) / perPixel;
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

    // One shot: a click of the captured mouse.
    void fireOnce() {
        captureMouse();
        input().queueKey("Mouse 0", true);
        h.step(1);
        input().queueKey("Mouse 0", false);
        h.step(1);
    }
    // The captured mouse moved by as many counts as a finger's drag of dragLook(right, down).
    void mouseLook(float right, float down, float perPixel = kLookDegreesPerPixel) {
        captureMouse();
        input().queueAxisDelta("Mouse X", right / perPixel);
        input().queueAxisDelta("Mouse Y", -down / perPixel);
        h.step(1);
    }
    // Turns the view onto `point` with finger drags (or the captured mouse, where the HUD
    // covers the screen), as a player would, until it is within a tenth of a degree (a few
    // tries at most: the view eases onto each turn). Each turn is asked at the rate the player's
    // look turns now, which is slower through the sights.
    void aimAt(const engine::Vec3& point, bool withMouse = false) {
        for (int i = 0; i < 8; ++i) {
            float yaw = 0, pitch = 0;
            aimError(point, yaw, pitch);
            if (std::fabs(yaw) < 0.1f && std::fabs(pitch) < 0.1f) return;
            const game::SmoothMouseLook* look = h.world().findComponent<game::SmoothMouseLook>();
            const float perPixel = look ? look->LookSensitivity() : kLookDegreesPerPixel;
            if (withMouse) mouseLook(yaw, pitch, perPixel);
            else dragLook(yaw, pitch, perPixel);
            h.stepSeconds(0.4f);
        }
    }
    // How far the view has to turn right and down to look at `point`, in degrees.
    static void aimError(const engine::Vec3& point, float& yaw, float& pitch) {
        engine::Transform& cam = engine::Camera::main()->transform();
        const engine::Vec3 f = cam.forward(), d = engine::math::normalize(point - cam.position());
        yaw = engine::math::deltaAngle(std::atan2(f.x, f.z) * engine::math::kRad2Deg,
                                       std::atan2(d.x, d.z) * engine::math::kRad2Deg);
        pitch = (std::asin(f.y) - std::asin(d.y)) * engine::math::kRad2Deg;
    }

    engine::test::HeadlessWorld h;

private:
    std::string previousRoot_;
};

}  // namespace scenario
