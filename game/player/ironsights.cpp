/*
 * Places the weapon holder and picks the camera clip once per late tick from the walker's flags,
 * the zoom flag and the look angles. The tick first steps the blend weights, sway and bob phase on
 * from last frame's values, then composes the holder's position from them. That position is built
 * afresh from hipPosition, so offsets never pile up.
 */
#include "game/player/ironsights.h"

#include <cmath>

#include "engine/anim/legacy_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/smooth_mouse_look.h"

namespace game {

using engine::Vec3;
namespace math = engine::math;

namespace {
// The share of the way an exponential ease covers in dt at `rate` per second: the same path
// whatever the frame rate.
float ease(float rate, float dt) { return 1 - std::exp(-rate * dt); }
// Flattens both ends of a linear blend so the weapon starts and stops softly: 0.25 gives about
// 0.16, 0.5 stays 0.5. The input must lie in 0 to 1.
float smoothstep(float x) { return x * x * (3 - 2 * x); }
}  // namespace

void Ironsights::onCreate() {
    if (!FPSPlayerComponent) FPSPlayerComponent = component<FPSPlayer>();
}

// Has to run before the first late tick overwrites the holder's local position; read later, it
// would include bob and sway.
void Ironsights::onStart() {
    if (FPSPlayer* fp = FPSPlayerComponent.get())
        if (engine::GameObject* holder = fp->weaponObj.get()) hipPosition = holder->transform().localPosition();
}

void Ironsights::onLateTick() {
    const float dt = world().clock().deltaTime;
    // Sway divides by dt, so a zero step must not get past here.
    if (dt <= 0) return;  // paused: the weapon holds still
    FPSPlayer* fp = FPSPlayerComponent.get();
    if (!fp) return;
    FPSRigidBodyWalker* walker = fp->FPSWalkerComponent.get();
    const bool grounded = walker && walker->grounded;
    const bool walking = grounded && walker->moving;
    const bool sprinting = walking && walker->sprintActive;

    zoomBlend = math::moveTowards(zoomBlend, fp->zoomed ? 1.f : 0.f, zoomSpeed * dt);
    Sway(dt);
    bobWeight = math::moveTowards(bobWeight, walking ? 1.f : 0.f, bobFade * dt);
    sprintWeight = math::moveTowards(sprintWeight, sprinting ? 1.f : 0.f, bobFade * dt);
    // The phase is accumulated, not computed from elapsed time, so a changing speed causes no
    // jump. Half way into a sprint the default speeds give 1.075 cycles a second.
    bobPhase = math::repeat(bobPhase + math::lerpUnclamped(bobSpeed, sprintBobSpeed, sprintWeight) * dt, 1);

    if (engine::GameObject* holder = fp->weaponObj.get()) {
        const float keep = math::lerpUnclamped(1, zoomSwayFactor, zoomBlend);
        const engine::Vec2 amp = glm::mix(bobAmount, sprintBobAmount, sprintWeight) * bobWeight;
        // At phase 0.25 the weapon is at full swing to one side and at its full dip; at 0.5 both
        // are back to zero.
        const float a = 2 * math::kPi * bobPhase;
        // A figure of eight: one sideways swing and two dips (one a step) per cycle.
        const Vec3 bob(std::sin(a) * amp.x, -amp.y * 0.5f * (1 - std::cos(2 * a)), 0);
        const Vec3 base = glm::mix(hipPosition, zoomPosition, smoothstep(zoomBlend));
        // The landing dip is added outside `keep`, so aiming does not reduce it.
        holder->transform().setLocalPosition(base + (bob + Vec3(side, raise, 0)) * keep + Vec3(0, jumpAmt, 0));
    }

    const bool alive = !fp->isDead;
    if (!alive || !grounded) CameraClip("");
    else if (sprinting) CameraClip(sprintCameraClip);
    else CameraClip(walking ? walkCameraClip : idleCameraClip);
}

// The weapon trails the view's turn: turning right swings it left, looking down lifts it.
void Ironsights::Sway(float dt) {
    FPSPlayer* fp = FPSPlayerComponent.get();
    SmoothMouseLook* look = fp ? fp->MouseLookComponent.get() : nullptr;
    float sideGoal = 0, raiseGoal = 0;
    if (look) {
        const Vec3 e = look->transform().eulerAngles();
        // The first reading has no predecessor; a rate taken against the initial zeros would kick
        // the weapon sideways.
        if (lookKnown_) {
            // deltaAngle takes the short way round, so a step from 359 to 1 degrees counts as 2,
            // not -358.
            const float yawRate = math::deltaAngle(lastYaw_, e.y) / dt;
            const float pitchRate = math::deltaAngle(lastPitch_, e.x) / dt;
            // With the defaults a turn of 50 degrees a second asks for 0.015 m, and the clamp
            // takes over above about 83.
            sideGoal = math::clamp(-yawRate * swayAmount, -maxSway, maxSway);
            raiseGoal = math::clamp(pitchRate * swayAmount, -maxSway, maxSway);
        }
        lastYaw_ = e.y;
        lastPitch_ = e.x;
        lookKnown_ = true;
    }
    // One 1/30 s step covers the same 23% of the remaining way as two 1/60 s steps. Without a look
    // component the goals stay zero and the sway settles.
    const float k = ease(swaySmooth, dt);
    side += (sideGoal - side) * k;
    raise += (raiseGoal - raise) * k;
}

void Ironsights::CameraClip(const std::string& wanted) {
    // Asked on each running tick, so an unchanged name must return here or the cross-fade would
    // restart every frame.
    if (wanted == cameraClip) return;
    FPSPlayer* fp = FPSPlayerComponent.get();
    CameraControl* cam = fp ? fp->CameraControlComponent.get() : nullptr;
    engine::LegacyAnimation* anim = cam ? cam->component<engine::LegacyAnimation>() : nullptr;
    if (!anim) return;
    // Recorded only once an animation is found, so a camera that comes later still gets its clip
    // on a following tick.
    cameraClip = wanted;
    if (wanted.empty()) anim->stop();
    else anim->crossFade(wanted, cameraClipFade);
}

void registerIronsightsTypes() {
    using I = Ironsights;
    engine::TypeRegistry::instance()
        .add<Ironsights>("Ironsights")
        .state("jumpAmt", &I::jumpAmt)
        .state("side", &I::side)
        .state("raise", &I::raise)
        .field("rollReturnSpeed", &I::rollReturnSpeed)
        .field("rollReturnSpeedSwim", &I::rollReturnSpeedSwim)
        .field("sprintStrafeRoll", &I::sprintStrafeRoll)
        .field("walkStrafeRoll", &I::walkStrafeRoll)
        .field("btLookRoll", &I::btLookRoll)
        .field("lookRoll", &I::lookRoll)
        .field("swimLookRoll", &I::swimLookRoll)
        .state("FPSPlayerComponent", &I::FPSPlayerComponent)
        .field("zoomPosition", &I::zoomPosition)
        .field("zoomSpeed", &I::zoomSpeed)
        .field("zoomSwayFactor", &I::zoomSwayFactor)
        .field("swayAmount", &I::swayAmount)
        .field("maxSway", &I::maxSway)
        .field("swaySmooth", &I::swaySmooth)
        .field("bobSpeed", &I::bobSpeed)
        .field("sprintBobSpeed", &I::sprintBobSpeed)
        .field("bobAmount", &I::bobAmount)
        .field("sprintBobAmount", &I::sprintBobAmount)
        .field("bobFade", &I::bobFade)
        .field("idleCameraClip", &I::idleCameraClip)
        .field("walkCameraClip", &I::walkCameraClip)
        .field("sprintCameraClip", &I::sprintCameraClip)
        .field("cameraClipFade", &I::cameraClipFade)
        .state("hipPosition", &I::hipPosition)
        .state("zoomBlend", &I::zoomBlend)
        .state("bobPhase", &I::bobPhase)
        .state("bobWeight", &I::bobWeight)
        .state("sprintWeight", &I::sprintWeight)
        .state("cameraClip", &I::cameraClip);
}

}  // namespace game
