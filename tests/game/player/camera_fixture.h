#pragma once
// A headless world with the game's types and the shipped data: a floor and the player template,
// with short cuts to the player's parts the camera works with.
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/gun_sway.h"
#include "game/player/ironsights.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/visible_body.h"
#include "tests/game/player/combat_fixture.h"

namespace camera_test {

struct CameraWorld : combat_test::CombatWorld {
    engine::GameObject* player = nullptr;

    explicit CameraWorld(float frameTime = 1.f / 60.f) : CombatWorld(frameTime) {}

    // The floor and the player standing on it; `settle` seconds let it land.
    void placePlayer(engine::Vec3 at = {0, 0, 0}, float settle = 1) {
        floor();
        player = &spawn("Templates/Player/Player", at);
        h.stepSeconds(settle);
    }
    game::CameraControl& cam() { return *game::CameraControl::Main(); }
    engine::Transform& camTransform() { return cam().transform(); }
    engine::GameObject& body() { return *h.world().find("FPS Player"); }
    game::FPSPlayer& fps() { return *body().component<game::FPSPlayer>(); }
    game::FPSRigidBodyWalker& walker() { return *body().component<game::FPSRigidBodyWalker>(); }
    game::Ironsights& sights() { return *body().component<game::Ironsights>(); }
    engine::Transform& holder() { return fps().weaponObj->transform(); }
    float now() { return float(h.world().clock().time); }
    // Holds a key for `seconds`, then lets it go.
    void hold(const char* key, float seconds) {
        input().queueKey(key, true);
        h.stepSeconds(seconds);
        input().queueKey(key, false);
    }
};

}  // namespace camera_test
