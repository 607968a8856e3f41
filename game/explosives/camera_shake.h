#pragma once
// CameraShake: jitters the local rotation of its object (pitch and yaw only) with an amplitude
// that fades linearly to nothing over a duration of scaled time, then removes any roll it left.
// It works on top of whatever else turns the object. The bomb puts one on the player's look
// object and shakes it when it explodes.
//
// A call while a shake is running starts no second routine: it replaces the amount and the
// duration, and the running shake fades from the new amount over the new duration. At time
// scale 0 the shake holds still and resumes when time runs again.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class CameraShake : public engine::Component {
public:
    float shakeAmount = 0;       // current amplitude, degrees
    float shakeDuration = 0;     // scaled seconds left
    float startAmount = 0;       // amplitude when the running shake (re)started
    float startDuration = 0;     // duration when the running shake (re)started
    float shakePercentage = 0;   // shakeDuration / startDuration: the part still to come
    bool isShaking = false;      // the shake routine is running

    // Shakes by up to `amount` degrees for `duration` seconds. With `smooth` the rotation eases
    // towards each jitter by frame time × smoothAmount (clamped to 1) instead of jumping.
    void ShakeCamera(float amount, float duration, bool smooth, float smoothAmount);

    // Durations at or below this do no shaking step.
    static constexpr float k_minDuration = 0.01f;

protected:
    void onDisable() override;

private:
    engine::Routine ShakeCo(bool smooth, float smoothAmount);
    void RemoveRoll();
    bool restart_ = false;  // a new call arrived while shaking
};

void registerCameraShakeTypes();

}  // namespace game
