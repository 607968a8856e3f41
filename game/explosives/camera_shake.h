#pragma once
// CameraShake: jitters the local rotation of its object (pitch and yaw only) with an amplitude
// that fades linearly to nothing over a duration of scaled time, then removes any roll it left.
// It works on top of whatever else turns the object. The bomb puts one on the player's look
// object and shakes it when it explodes.
//
// A call while a shake is running starts no second routine: it overwrites the amount and the
// duration. The running shake uses the new amount for one step, then startAmount × (new
// duration left ÷ the first startDuration) — which can exceed the first amount — until the new
// duration has passed. At time scale 0 the shake holds still and resumes when time runs again.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class CameraShake : public engine::Component {
public:
    float shakeAmount = 0;       // current amplitude, degrees
    float shakeDuration = 0;     // scaled seconds left
    float startAmount = 0;       // amplitude when the running shake began
    float startDuration = 0;     // duration when the running shake began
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
};

void registerCameraShakeTypes();

}  // namespace game
