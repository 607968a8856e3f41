/*
 * Looks the player up afresh through the main camera on each call and caches nothing.
 */
#include "game/player/find_player.h"

#include "engine/core/game_object.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"

namespace game {

FPSPlayer* PlayerLookup::fpsPlayer() const { return player ? player->component<FPSPlayer>() : nullptr; }

FPSRigidBodyWalker* PlayerLookup::walker() const {
    return player ? player->component<FPSRigidBodyWalker>() : nullptr;
}

PlayerLookup findPlayer() {
    PlayerLookup out;
    // Without a camera control both pointers keep their null defaults, and fpsPlayer() and
    // walker() then return null too.
    if (CameraControl* cc = CameraControl::Main()) {
        out.player = cc->playerObj.get();
        out.weaponHolder = cc->weaponObj.get();
    }
    return out;
}

}  // namespace game
