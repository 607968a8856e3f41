#include "game/player/input_control.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/player/joystick.h"
#include "game/rules/input_bindings.h"

namespace game {

using engine::Vec2;

float InputControl::AccelerateInput(float input) {
    return input * std::fabs(input) * 60 * engine::gameClock().smoothDeltaTime;
}

Vec2 InputControl::ApplyDeadzone(Vec2 v, float dz) {
    float len = glm::length(v);
    if (len < dz || len <= 0) return Vec2(0.f);
    float scaled = (len - dz) / (1 - dz);
    return v / len * std::min(scaled, 1.f);
}

void InputControl::LockLook() { lookX = lookY = 0; lookLocked = true; }
void InputControl::UnlockLook() { lookLocked = false; }
void InputControl::LockMovement() { moveX = moveY = 0; movementLocked = true; }
void InputControl::UnlockMovement() { movementLocked = false; }
void InputControl::LockFire() { fireHold = firePress = false; fireLocked = true; }
void InputControl::UnlockFire() { fireLocked = false; }
void InputControl::LockZoom() { zoomHold = zoomPress = false; zoomLocked = true; }
void InputControl::UnlockZoom() { zoomLocked = false; }

void InputControl::onCreate() { bindings_ = InputBindings::Load(); }

void InputControl::onStart() {
    if (!FPSPlayerComponent) FPSPlayerComponent = component<FPSPlayer>();
    joystick = Joystick::Current();
    controls = Controls::Current();
}

void InputControl::onTick() { Refresh(); }

void InputControl::Refresh() {
    // Once a frame, and only in a frame the tick pass would give us (a disabled input keeps the
    // state it had).
    const uint64_t frame = world().clock().frameCount;
    if (frame == refreshedFrame_ || !isActiveAndEnabled()) return;
    refreshedFrame_ = frame;
    Compute();
}

// Both ways of one direction-pad axis as buttons: held while pushed that way, pressed in the
// frame it got there (`was` remembers the last frame).
void InputControl::PadAxis(float value, PadButton plus, PadButton minus) {
    auto push = [](PadButton on, PadButton off) {
        on.hold = true;
        on.press = !on.was;
        on.was = true;
        off.hold = off.press = off.was = false;
    };
    if (value > 0) push(plus, minus);
    else if (value < 0) push(minus, plus);
    else plus.hold = plus.press = plus.was = minus.hold = minus.press = minus.was = false;
}

// Reads keys and axes through the action table; nothing without an input system or a table.
struct InputControl::Reader {
    const engine::Input* in;
    const InputBindings* table;
    bool held(Action a) const { return in && table && table->Held(a, *in); }
    bool down(Action a) const { return in && table && table->Down(a, *in); }
    float axis(Action a) const { return in && table ? table->Axis(a, *in) : 0.f; }
};

void InputControl::Compute() {
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->restarting) {
        fireHold = false;
        return;
    }
    const Reader r{world().findSystem<engine::Input>(), bindings_.get()};
    // The HUD may come after the player's first frame (or be replaced): take the scene's stick
    // and panel once they exist.
    if (!joystick) joystick = Joystick::Current();
    if (!controls) controls = Controls::Current();
    const bool stickPushed = ReadMovement(r, joystick.get());
    ReadLook(r, joystick.get());
    ReadButtons(r, controls.get(), stickPushed);
}

// The walking directions and the move axes; true when the stick is pushed past its threshold.
bool InputControl::ReadMovement(const Reader& r, const Joystick* stick) {
    // Stick directions past the threshold (digital, diagonals give both), then the keyboard's.
    bool stickLeft = false, stickRight = false, stickForward = false, stickBack = false;
    if (stick) {
        const Vec2 v = stick->Input();
        stickLeft = v.x < -joystickThreshold;
        stickRight = v.x > joystickThreshold;
        stickForward = v.y > joystickThreshold;
        stickBack = v.y < -joystickThreshold;
    }
    leftHold = stickLeft || r.held(Action::MoveLeft);
    rightHold = stickRight || r.held(Action::MoveRight);
    forwardHold = stickForward || r.held(Action::MoveForward);
    backHold = stickBack || r.held(Action::MoveBack);
    moveXButton = (leftHold && !rightHold) ? -1.f : (rightHold && !leftHold) ? 1.f : 0.f;
    moveYButton = (forwardHold && !backHold) ? 1.f : (backHold && !forwardHold) ? -1.f : 0.f;
    moveInput = ApplyDeadzone({r.axis(Action::MoveX), r.axis(Action::MoveY)}, deadzone);
    lookInput = ApplyDeadzone({r.axis(Action::LookX), r.axis(Action::LookY)}, deadzone);
    if (!movementLocked) {
        moveX = moveXButton + moveInput.x;
        moveY = moveYButton + moveInput.y;
    }
    return stickLeft || stickRight || stickForward || stickBack;
}

// Look: the last finger that moved this frame and is neither the stick's (compared by
// identifier: touch order changes as fingers lift) nor over a UI element; then the captured
// mouse as one more such drag (its counts stand for a finger's pixels: linear, nothing
// dropped), so every look goes through the one touch path and its sensitivity.
void InputControl::ReadLook(const Reader& r, const Joystick* stick) {
    float dx = 0, dy = 0;
    if (r.in) {
        const engine::EventSystem* ui = world().findSystem<engine::EventSystem>();
        for (const engine::Touch& t : r.in->touches()) {
            if (t.phase != engine::TouchPhase::Moved) continue;
            if (stick && stick->Held() && t.fingerId == stick->PointerId()) continue;
            if (ui && ui->isPointerOverElement(t.fingerId)) continue;
            dx = t.deltaPosition.x;
            dy = t.deltaPosition.y;
        }
        const float mouseX = r.axis(Action::MouseLookX), mouseY = r.axis(Action::MouseLookY);
        if (r.in->mouseCaptured() && (mouseX != 0 || mouseY != 0)) {
            dx = mouseX;
            dy = mouseY;
        }
    }
    if (!lookLocked) {
        lookX = dx + AccelerateInput(lookInput.x);
        lookY = dy + AccelerateInput(lookInput.y);
    } else {
        lookX = lookY = 0;
    }
}

// The buttons of play: the panel's, the keys' and the direction pad's.
void InputControl::ReadButtons(const Reader& r, const Controls* buttons, bool stickPushed) {
    if (!fireLocked) fireHold = (buttons && buttons->FireBtnHeld()) || r.held(Action::Fire);
    if (!zoomLocked) zoomHold = (buttons && buttons->ZoomBtnHeld()) || r.held(Action::Aim);

    PadAxis(r.axis(Action::PadX), {xboxDpadRightHold, xboxDpadRightPress, xbdpRstate},
            {xboxDpadLeftHold, xboxDpadLeftPress, xbdpLstate});
    PadAxis(r.axis(Action::PadY), {xboxDpadUpHold, xboxDpadUpPress, xbdpUstate},
            {xboxDpadDownHold, xboxDpadDownPress, xbdpDstate});

    if (!fireLocked) firePress = (buttons && buttons->FireBtnPressed()) || r.down(Action::Fire);
    reloadPress = (buttons && buttons->ReloadBtnPressed()) || r.down(Action::Reload);
    if (!zoomLocked) zoomPress = (buttons && buttons->ZoomBtnPressed()) || r.down(Action::Aim);
    const float wheel = r.axis(Action::WeaponCycle);
    selectNextPress = (buttons && buttons->SwitchBtnPressed()) || r.down(Action::NextWeapon) || xboxDpadRightPress ||
                      wheel < 0;
    selectPrevPress = xboxDpadLeftPress || wheel > 0;
    // Pushing the stick past its threshold sprints; on a keyboard the sprint key does.
    sprintHold = stickPushed || r.held(Action::Sprint);

    jumpHold = r.held(Action::Jump);
    jumpPress = r.down(Action::Jump);
    crouchPress = r.down(Action::Crouch);
    if (crouchPress) crouchToggled = !crouchToggled;
    toggleCameraHold = r.held(Action::ThirdPerson);
    toggleCameraDown = r.down(Action::ThirdPerson);
    useHold = r.held(Action::Use);
    usePress = r.down(Action::Use);
    // Leaning has no key or button in this game: the lean flags stay false.
    selectWeaponPress = -1;
    for (int n = 1; n <= 9; ++n)
        if (r.down(weaponAction(n))) selectWeaponPress = n;
}

void registerInputControlTypes() {
    using I = InputControl;
    engine::TypeRegistry::instance()
        .add<InputControl>("InputControl")
        .state("FPSPlayerComponent", &I::FPSPlayerComponent)
        .state("joystick", &I::joystick)
        .state("controls", &I::controls)
        .field("deadzone", &I::deadzone)
        .field("joystickThreshold", &I::joystickThreshold)
        .state("leftHold", &I::leftHold)
        .state("rightHold", &I::rightHold)
        .state("forwardHold", &I::forwardHold)
        .state("backHold", &I::backHold)
        .state("moveXButton", &I::moveXButton)
        .state("moveYButton", &I::moveYButton)
        .state("moveInput", &I::moveInput)
        .state("lookInput", &I::lookInput)
        .state("moveX", &I::moveX)
        .state("moveY", &I::moveY)
        .state("lookX", &I::lookX)
        .state("lookY", &I::lookY)
        .state("fireHold", &I::fireHold)
        .state("firePress", &I::firePress)
        .state("reloadPress", &I::reloadPress)
        .state("zoomHold", &I::zoomHold)
        .state("zoomPress", &I::zoomPress)
        .state("selectNextPress", &I::selectNextPress)
        .state("sprintHold", &I::sprintHold)
        .state("crouchHold", &I::crouchHold)
        .state("xboxDpadLeftHold", &I::xboxDpadLeftHold)
        .state("xboxDpadRightHold", &I::xboxDpadRightHold)
        .state("xboxDpadUpHold", &I::xboxDpadUpHold)
        .state("xboxDpadDownHold", &I::xboxDpadDownHold)
        .state("xboxDpadLeftPress", &I::xboxDpadLeftPress)
        .state("xboxDpadRightPress", &I::xboxDpadRightPress)
        .state("xboxDpadUpPress", &I::xboxDpadUpPress)
        .state("xboxDpadDownPress", &I::xboxDpadDownPress)
        .state("lookLocked", &I::lookLocked)
        .state("movementLocked", &I::movementLocked)
        .state("fireLocked", &I::fireLocked)
        .state("zoomLocked", &I::zoomLocked)
        .state("jumpHold", &I::jumpHold)
        .state("jumpPress", &I::jumpPress)
        .state("useHold", &I::useHold)
        .state("crouchToggled", &I::crouchToggled)
        .state("toggleCameraHold", &I::toggleCameraHold)
        .state("toggleCameraDown", &I::toggleCameraDown)
        .state("grenadeHold", &I::grenadeHold)
        .method("LockLook", &I::LockLook)
        .method("UnlockLook", &I::UnlockLook)
        .method("LockMovement", &I::LockMovement)
        .method("UnlockMovement", &I::UnlockMovement)
        .method("LockFire", &I::LockFire)
        .method("UnlockFire", &I::UnlockFire)
        .method("LockZoom", &I::LockZoom)
        .method("UnlockZoom", &I::UnlockZoom);
}

}  // namespace game
