#pragma once
// SmoothMouseLook: turns its object (the camera's parent in the player template) from the
// frame's look input (InputControl lookX/lookY): accumulated yaw and pitch, pitch clamped,
// recoil added, eased or snapped, never rolled. Frozen while the time scale is 0. On desktops it
// wants the mouse captured for looking while the game runs, and gives it back while paused or
// when disabled.
//
// Every look input of this game comes through the touch path (a desktop's captured mouse feeds
// it as a finger's drag would), so the aim sensitivity in use is touchSensitivity on every
// platform: degrees of turn per pixel of finger (or count of mouse) movement.
//
// A finger's drag and a pad's stick are eased towards the target (smoothSpeed); while the mouse
// and keys are the active input the view snaps to it, so the mouse turns in the frame its motion
// arrives, unless the player's mouse smoothing setting (Prefs) eases it as a drag is eased.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class InputControl;

class SmoothMouseLook : public engine::Component {
public:
    engine::Handle<InputControl> InputComponent;
    engine::Handle<engine::GameObject> playerObj;
    float mouseSensitivity = 4;  // kept for data: no look input bypasses the touch path
    float touchSensitivity = 4;  // the aim sensitivity (the mission writes the player's setting)
    float sensitivity = 4;
    float sensitivityAmt = 4;
    float minimumX = -360, maximumX = 360;
    float minimumY = -85, maximumY = 85;
    float rotationX = 0, rotationY = 0;
    engine::Quat xQuaternion{1, 0, 0, 0};
    engine::Quat yQuaternion{1, 0, 0, 0};
    float inputY = 0;
    float horizontalDelta = 0;
    float smoothSpeed = 0.35f;
    bool shouldSlerp = true;
    float playerMovedTime = 0;
    engine::Quat originalRotation{1, 0, 0, 0};
    engine::Handle<engine::Transform> myTransform;
    float recoilX = 0, recoilY = 0;
    bool dzAiming = false;
    bool invertVerticalLook = false;
    bool thirdPerson = false, tpIdleCamRotate = false;

    // sensitivity and sensitivityAmt := touchSensitivity (see above).
    void InitSensi();
    // Degrees per pixel of look input this frame: sensitivityAmt, or through the sights the
    // player's sights sensitivity (Prefs) when set, else sensitivityAmt × the zoom's field of
    // view over the view's.
    float LookSensitivity() const;
    // The view snaps rather than eases this frame because the mouse is in use (see above).
    bool MouseTurnsAtOnce() const;
    static float ClampAngle(float angle, float min, float max);
    void Snap();

protected:
    void onStart() override;
    void onTick() override;
    void onDisable() override;
};

void registerSmoothMouseLookTypes();

}  // namespace game
