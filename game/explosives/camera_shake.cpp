/*
 * Runs one routine per shaker that turns its object by a small random offset each frame until the
 * time is used up. ShakeCamera and the routine communicate through shakeAmount and shakeDuration,
 * which is how a later call alters a running shake. The isShaking flag admits a single routine and
 * has to be cleared on both ways out, the normal end and disabling.
 */
#include "game/explosives/camera_shake.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"

namespace game {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

void CameraShake::ShakeCamera(float amount, float duration, bool smooth, float smoothAmount) {
    shakeAmount = amount;
    shakeDuration = duration;
    // The smooth and smoothAmount values of this call are dropped, as the running routine keeps
    // those it was started with.
    if (isShaking) return;  // the running shake picks up the new amount and duration
    startRoutine(ShakeCo(smooth, smoothAmount));
}

engine::Routine CameraShake::ShakeCo(bool smooth, float smoothAmount) {
    isShaking = true;
    startAmount = shakeAmount;
    startDuration = shakeDuration;
    while (shakeDuration > k_minDuration) {
        const float dt = world().clock().deltaTime;
        if (dt > 0) {
            // Uses the amplitude left by the previous step, so the first step has the full amount
            // before the fade below applies.
            Vec3 offset = engine::Random::insideUnitSphere() * shakeAmount;
            offset.z = 0;  // pitch and yaw only
            shakePercentage = startDuration > 0 ? shakeDuration / startDuration : 0;
            // Computed from the starting amount, which keeps the fade linear. With 6 degrees over
            // 1.5 seconds, 0.75 seconds left gives 0.5 and so 3 degrees.
            shakeAmount = startAmount * shakePercentage;
            shakeDuration -= dt;

            engine::Transform& t = transform();
            const Quat current = t.localRotation();
            const Quat target = current * math::euler(offset);
            // Eased, a frame of 0.02 seconds with smoothAmount 5 covers a tenth of the way to the
            // target.
            t.setLocalRotation(smooth ? math::lerp(current, target, math::clamp01(dt * smoothAmount)) : target);
        }
        // Outside the test for dt, so that a paused game still yields every frame instead of
        // spinning here forever.
        co_await engine::nextFrame();
    }
    // Pitch and yaw turns applied one after another add up to some roll, which would otherwise
    // leave the view tilted.
    RemoveRoll();
    isShaking = false;
}

void CameraShake::RemoveRoll() {
    engine::Transform& t = transform();
    const Vec3 e = math::eulerAngles(t.localRotation());
    t.setLocalRotation(math::euler(e.x, e.y, 0));
}

void CameraShake::onDisable() {
    // The routine stops with the object; let the next call start a fresh one.
    isShaking = false;
}

void registerCameraShakeTypes() {
    engine::TypeRegistry::instance()
        .add<CameraShake>("CameraShake")
        .state("shakeAmount", &CameraShake::shakeAmount)
        .state("shakeDuration", &CameraShake::shakeDuration)
        .state("startAmount", &CameraShake::startAmount)
        .state("startDuration", &CameraShake::startDuration)
        .state("shakePercentage", &CameraShake::shakePercentage)
        .state("isShaking", &CameraShake::isShaking)
        .method("ShakeCamera", &CameraShake::ShakeCamera);
}

}  // namespace game
