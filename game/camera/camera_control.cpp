/*
 * Finds the player through the main camera and keeps that camera at the player's eyes. onStart()
 * copies the weapon holder from the player, and FindPlayer() hands both objects out. Each late
 * tick computes a target point, snaps or smooths towards it, moves the holder there and eases the
 * camera's own rotation back to level.
 */
#include "game/camera/camera_control.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/render/camera.h"
#include "game/combat/fps_player.h"
#include "game/combat/fps_rigidbody_walker.h"
#include "game/combat/player_weapons.h"

namespace game {

FPSPlayer* PlayerLookup::fpsPlayer() const { return player ? player->component<FPSPlayer>() : nullptr; }
FPSRigidBodyWalker* PlayerLookup::walker() const {
    return player ? player->component<FPSRigidBodyWalker>() : nullptr;
}
PlayerWeapons* PlayerLookup::weapons() const {
    // The true argument widens the search to inactive children.
    return weaponHolder ? weaponHolder->componentInChildren<PlayerWeapons>(true) : nullptr;
}

CameraControl* CameraControl::Main() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->component<CameraControl>() : nullptr;
}

// Without a main camera or its CameraControl both pointers stay null, and the lookup's methods
// then return null as well.
PlayerLookup CameraControl::FindPlayer() {
    PlayerLookup out;
    if (CameraControl* cc = Main()) {
        out.player = cc->playerObj.get();
        out.weaponHolder = cc->weaponObj.get();
    }
    return out;
}

void CameraControl::onStart() {
    if (engine::GameObject* p = playerObj.get())
        if (FPSPlayer* fp = p->component<FPSPlayer>()) weaponObj = fp->weaponObj;
}

void CameraControl::onLateTick() {
    const engine::Clock& clock = world().clock();
    if (clock.timeScale <= 0 || clock.deltaTime <= 0) return;  // a paused game keeps its camera
    engine::GameObject* p = playerObj.get();
    if (!p) return;
    engine::Vec3 target = p->transform().position();
    if (FPSRigidBodyWalker* w = p->component<FPSRigidBodyWalker>()) {
        // The eye point is shifted sideways by the lean; without a walker the object's own
        // position serves.
        target = w->EyePosition() + p->transform().right() * w->leanPos;
    }
    target += p->transform().right() * dampOriginX + engine::Vec3(0, dampOriginY, 0);
    // Snaps on the first placed frame, so the view does not glide in from the origin, and for 0.75
    // s after movingTime: with movingTime at 10, smoothing resumes at 10.75.
    if (!placed_ || float(clock.time) < movingTime + 0.75f || camSmoothSpeed <= 0) {
        tempLerpPos_ = target;
        // Speed left over from earlier smoothing would carry the camera past the target once
        // smoothing resumes.
        dampVel_ = engine::Vec3(0.f);
        placed_ = true;
    } else {
        tempLerpPos_ = engine::math::smoothDamp(tempLerpPos_, target, dampVel_, camSmoothSpeed, clock.deltaTime);
    }
    // The look object (our parent) carries the view's rotation; we sit at its origin.
    engine::Transform* holder = transform().parent() ? transform().parent() : &transform();
    // With no parent the holder is this camera's own transform.
    holder->setPosition(tempLerpPos_);
    // Let a view kick settle back to level.
    float f = engine::math::clamp01(clock.deltaTime * returnSpeedAmt);
    transform().setLocalRotation(engine::math::slerp(transform().localRotation(), engine::Quat(1, 0, 0, 0), f));
}

void registerCameraControlTypes() {
    using C = CameraControl;
    engine::TypeRegistry::instance()
        .add<CameraControl>("CameraControl")
        .field("playerObj", &C::playerObj)
        .state("weaponObj", &C::weaponObj)
        .field("dampOriginX", &C::dampOriginX)
        .field("dampOriginY", &C::dampOriginY)
        .field("returnSpeedAmt", &C::returnSpeedAmt)
        .field("camSmoothSpeed", &C::camSmoothSpeed)
        .field("thirdPersonActive", &C::thirdPersonActive)
        .state("rotating", &C::rotating)
        .state("zoomDistance", &C::zoomDistance)
        .state("currentDistance", &C::currentDistance)
        .state("movingTime", &C::movingTime);
}

}  // namespace game
