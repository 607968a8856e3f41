#pragma once
// InputControl: the player's input state of one frame, recomputed once a frame from the touch
// screen and, on desktops and with controllers, from keys and axes. The body, the look, the
// weapons and the mission code read the flags; the mission code writes crouchHold and the locks.
//
// A tap must fire in the frame it lands, whatever the order of the player's parts in its
// template: every part that acts on this frame's input in its tick (the body, the look, the
// health's zoom, the weapons) calls Refresh() before reading, and the first call of a frame
// computes the state (InputControl's own tick is one more such call). A part that reads the
// flags elsewhere (the mission's tick, which may come first) sees the state as last computed.
//
// Touch: the movement stick (Joystick) gives digital directions past joystickThreshold, and
// pushing it sprints; a finger dragged anywhere else turns the view by its movement in pixels,
// except the stick's own finger and fingers over a UI element; the action-button panel
// (Controls) gives fire, reload, zoom and next-weapon. Stick and panel are the scene's ones
// (found again when the HUD comes later); a scene without them (the training range, tests)
// simply lacks their input.
//
// Desktop and controller input comes into the same flags through the action table
// (rules/input_bindings.h; data/Data/Input/Bindings.json): moving by keys, the captured mouse
// looking (its counts taken as a finger's pixels), fire and aim (a zoom starts on the press),
// reload, the next weapon or one by number, jump, the crouch toggle, sprint while held, use,
// the third-person camera (held: the orbit turns). The controller's sticks have a dead zone;
// the direction pad gives the pad flags, its right and left also the next and previous weapon.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class Controls;
class FPSPlayer;
class InputBindings;
class Joystick;

class InputControl : public engine::Component {
public:
    engine::Handle<FPSPlayer> FPSPlayerComponent;
    engine::Handle<Joystick> joystick;  // the scene's movement stick, or none
    engine::Handle<Controls> controls;  // the scene's action-button panel, or none
    float deadzone = 0.25f;
    float joystickThreshold = 0.2f;
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0;
    float moveYButton = 0;
    engine::Vec2 moveInput{0.f};
    engine::Vec2 lookInput{0.f};
    float moveX = 0;
    float moveY = 0;
    float lookX = 0;
    float lookY = 0;
    bool fireHold = false, firePress = false, reloadPress = false, zoomHold = false, zoomPress = false,
         selectNextPress = false;
    bool sprintHold = false;
    bool crouchHold = false;
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false, xboxDpadDownPress = false;
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;
    bool lookLocked = false, movementLocked = false, fireLocked = false, zoomLocked = false;

    // Keyboard and controller flags that touch play never sets.
    bool jumpHold = false, jumpPress = false;
    bool crouchPress = false;       // toggles the crouch on keyboards
    bool useHold = false, usePress = false;
    bool leanLeftHold = false, leanRightHold = false;
    bool selectPrevPress = false;
    int selectWeaponPress = -1;     // weapon number key pressed this frame, -1 none
    bool crouchToggled = false;     // the keyboard crouch toggle
    bool toggleCameraHold = false, toggleCameraDown = false;  // the third-person camera toggle (V)
    bool grenadeHold = false;       // no grenades in this game: stays false

    void LockLook();
    void UnlockLook();
    void LockMovement();
    void UnlockMovement();
    void LockFire();
    void UnlockFire();
    void LockZoom();
    void UnlockZoom();
    // input × |input| × 60 × smoothed frame time: a quadratic, frame-rate independent response.
    static float AccelerateInput(float input);
    // The controller dead zone: zero inside, rescaled to [0, 1] outside, direction kept.
    static engine::Vec2 ApplyDeadzone(engine::Vec2 v, float deadzone);

    // This frame's state: computed by the first call of the frame (see the top).
    void Refresh();

protected:
    void onCreate() override;
    void onStart() override;
    void onTick() override;

private:
    struct PadButton {
        bool& hold;
        bool& press;
        bool& was;
    };
    static void PadAxis(float value, PadButton plus, PadButton minus);
    struct Reader;
    void Compute();
    bool ReadMovement(const Reader& r, const Joystick* stick);
    void ReadLook(const Reader& r, const Joystick* stick);
    void ReadButtons(const Reader& r, const Controls* buttons, bool stickPushed);
    std::shared_ptr<InputBindings> bindings_;
    uint64_t refreshedFrame_ = ~uint64_t(0);  // the frame last computed
};

void registerInputControlTypes();

}  // namespace game
