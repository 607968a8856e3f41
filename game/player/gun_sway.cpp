/*
 * Each late tick works out a goal for yaw, pitch, roll and the resting hold from the player's
 * sway, strafe input and zoom, eases the current values towards them and writes the sum as the
 * holder's local rotation. The eased values carry over between frames, so disabling resets them
 * along with the rotation.
 */
#include "game/player/gun_sway.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/held_weapon.h"
#include "game/player/ironsights.h"

namespace game {

namespace math = engine::math;

// A player set beforehand wins, then the one the parent weapon holder names, then a general
// search.
void GunSway::onStart() {
    if (WeaponHolder* pw = componentInParent<WeaponHolder>(); pw && !FPSPlayerComponent)
        FPSPlayerComponent = pw->Holder();
    if (!FPSPlayerComponent) FPSPlayerComponent = findPlayer().fpsPlayer();
}

// Switched off (third person), the holder is left straight.
void GunSway::onDisable() {
    // The easing resumes from these values, so switching back on starts in the settled hold,
    // without leftover sway.
    localSide = localRaise = localRoll = 0;
    localHold = 1;
    transform().setLocalRotation(engine::Quat(1, 0, 0, 0));
}

void GunSway::onLateTick() {
    const float dt = world().clock().deltaTime;
    // With time stopped the pose stays as it is.
    if (dt <= 0) return;
    FPSPlayer* fp = FPSPlayerComponent.get();
    Ironsights* sights = fp ? fp->component<Ironsights>() : nullptr;
    FPSRigidBodyWalker* walker = fp ? fp->FPSWalkerComponent.get() : nullptr;
    const float keep = fp && fp->zoomed ? zoomFactor : 1.f;
    // The muzzle lags the turn as the weapon does: swung left, it points left; lifted, up.
    const float sideGoal = sights ? sights->side * swayAngle * keep : 0;
    // Negated because a negative pitch points up. Example: a raise of 0.01 m gives 0.01 * 120 =
    // 1.2 degrees upwards, or 0.36 when zoomed.
    const float raiseGoal = sights ? -sights->raise * swayAngle * keep : 0;
    const float rollGoal = walker ? -walker->inputX * strafeRoll * keep : 0;
    // The exponential makes the easing independent of frame rate and keeps k below 1, so it cannot
    // overshoot. At 60 frames per second k is about 0.15.
    const float k = 1 - std::exp(-smooth * dt);
    localSide += (sideGoal - localSide) * k;
    localRaise += (raiseGoal - localRaise) * k;
    localRoll += (rollGoal - localRoll) * k;
    // Off the sights the weapon is held angled in, muzzle towards the crosshair; aiming
    // straightens it.
    localHold += ((fp && fp->zoomed ? 0.f : 1.f) - localHold) * k;
    transform().setLocalRotation(
        math::euler(localRaise + holdPitch * localHold, localSide + holdYaw * localHold, localRoll));
}

void registerGunSwayTypes() {
    using G = GunSway;
    engine::TypeRegistry::instance()
        .add<GunSway>("GunSway")
        .state("localSide", &G::localSide)
        .state("localRaise", &G::localRaise)
        .field("swayAngle", &G::swayAngle)
        .field("strafeRoll", &G::strafeRoll)
        .field("smooth", &G::smooth)
        .field("zoomFactor", &G::zoomFactor)
        .state("localRoll", &G::localRoll)
        .field("holdPitch", &G::holdPitch)
        .field("holdYaw", &G::holdYaw)
        .state("localHold", &G::localHold)
        .state("FPSPlayerComponent", &G::FPSPlayerComponent);
}

}  // namespace game
