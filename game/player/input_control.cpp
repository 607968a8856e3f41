#include "game/player/input_control.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/player/joystick.h"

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

void InputControl::onStart() {
    if (!FPSPlayerComponent) FPSPlayerComponent = component<FPSPlayer>();
    joystick = Joystick::Current();
    controls = Controls::Current();
}

void InputControl::onTick() {
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->restarting) {
        fireHold = false;
        return;
    }
    engine::Input* in = world().findSystem<engine::Input>();
    auto key = [&](const char* k) { return in && in->getKey(k); };
    auto down = [&](const char* k) { return in && in->getKeyDown(k); };
    auto axis = [&](const char* a) { return in ? in->getAxis(a) : 0.f; };

    // The HUD may come after the player's first frame (or be replaced): take the scene's stick
    // and panel once they exist.
    if (!joystick) joystick = Joystick::Current();
    if (!controls) controls = Controls::Current();
    const Joystick* stick = joystick.get();
    const Controls* buttons = controls.get();

    // Stick directions past the threshold (digital, diagonals give both), then the keyboard's.
    bool stickLeft = false, stickRight = false, stickForward = false, stickBack = false;
    if (stick) {
        const Vec2 v = stick->Input();
        stickLeft = v.x < -joystickThreshold;
        stickRight = v.x > joystickThreshold;
        stickForward = v.y > joystickThreshold;
        stickBack = v.y < -joystickThreshold;
    }
    leftHold = stickLeft || key("A") || key("Left");
    rightHold = stickRight || key("D") || key("Right");
    forwardHold = stickForward || key("W") || key("Up");
    backHold = stickBack || key("S") || key("Down");
    moveXButton = (leftHold && !rightHold) ? -1.f : (rightHold && !leftHold) ? 1.f : 0.f;
    moveYButton = (forwardHold && !backHold) ? 1.f : (backHold && !forwardHold) ? -1.f : 0.f;
    moveInput = ApplyDeadzone({axis("Joystick Move X"), axis("Joystick Move Y")}, deadzone);
    lookInput = ApplyDeadzone({axis("Joystick Look X"), axis("Joystick Look Y")}, deadzone);
    if (!movementLocked) {
        moveX = moveXButton + moveInput.x;
        moveY = moveYButton + moveInput.y;
    }

    // Look: the last finger that moved this frame and is neither the stick's (compared by
    // identifier: touch order changes as fingers lift) nor over a UI element; then the captured
    // mouse as one more such drag (its counts stand for a finger's pixels: linear, nothing
    // dropped), so every look goes through the one touch path and its sensitivity.
    float dx = 0, dy = 0;
    const bool mouseCaptured = in && in->mouseCaptured();
    if (in) {
        const engine::EventSystem* ui = world().findSystem<engine::EventSystem>();
        for (const engine::Touch& t : in->touches()) {
            if (t.phase != engine::TouchPhase::Moved) continue;
            if (stick && stick->Held() && t.fingerId == stick->PointerId()) continue;
            if (ui && ui->isPointerOverElement(t.fingerId)) continue;
            dx = t.deltaPosition.x;
            dy = t.deltaPosition.y;
        }
        if (mouseCaptured && (axis("Mouse X") != 0 || axis("Mouse Y") != 0)) {
            dx = axis("Mouse X");
            dy = axis("Mouse Y");
        }
    }
    if (!lookLocked) {
        lookX = dx + AccelerateInput(lookInput.x);
        lookY = dy + AccelerateInput(lookInput.y);
    } else {
        lookX = lookY = 0;
    }

    // The mouse buttons fire and aim only while the mouse is captured: an uncaptured click is
    // a pointer for the UI (or the click that captures).
    auto mouseKey = [&](const char* k) { return mouseCaptured && key(k); };
    auto mouseDown = [&](const char* k) { return mouseCaptured && down(k); };
    if (!fireLocked) fireHold = (buttons && buttons->FireBtnHeld()) || mouseKey("Mouse 0") || key("Left Ctrl");
    if (!zoomLocked) zoomHold = (buttons && buttons->ZoomBtnHeld()) || mouseKey("Mouse 1") || key("Z");

    // Direction pad edges.
    float px = axis("Xbox Dpad X");
    if (px > 0) {
        xboxDpadRightHold = true;
        xboxDpadLeftHold = false;
        xbdpLstate = false;
        xboxDpadRightPress = !xbdpRstate;
        xbdpRstate = true;
        xboxDpadLeftPress = false;
    } else if (px < 0) {
        xboxDpadLeftHold = true;
        xboxDpadRightHold = false;
        xbdpRstate = false;
        xboxDpadLeftPress = !xbdpLstate;
        xbdpLstate = true;
        xboxDpadRightPress = false;
    } else {
        xboxDpadLeftHold = xboxDpadRightHold = xboxDpadLeftPress = xboxDpadRightPress = false;
        xbdpLstate = xbdpRstate = false;
    }
    float py = axis("Xbox Dpad Y");
    if (py > 0) {
        xboxDpadUpHold = true;
        xboxDpadDownHold = false;
        xbdpDstate = false;
        xboxDpadUpPress = !xbdpUstate;
        xbdpUstate = true;
        xboxDpadDownPress = false;
    } else if (py < 0) {
        xboxDpadDownHold = true;
        xboxDpadUpHold = false;
        xbdpUstate = false;
        xboxDpadDownPress = !xbdpDstate;
        xbdpDstate = true;
        xboxDpadUpPress = false;
    } else {
        xboxDpadUpHold = xboxDpadDownHold = xboxDpadUpPress = xboxDpadDownPress = false;
        xbdpUstate = xbdpDstate = false;
    }

    if (!fireLocked) firePress = (buttons && buttons->FireBtnPressed()) || mouseDown("Mouse 0") || down("Left Ctrl");
    reloadPress = (buttons && buttons->ReloadBtnPressed()) || down("R") || (in && in->getKeyDown("Joystick X"));
    if (!zoomLocked) zoomPress = (buttons && buttons->ZoomBtnPressed()) || mouseDown("Mouse 1") || down("Z");
    const float wheel = axis("Mouse Scroll Wheel");
    selectNextPress = (buttons && buttons->SwitchBtnPressed()) || down("Q") || down("Tab") || xboxDpadRightPress ||
                      wheel < 0;
    selectPrevPress = xboxDpadLeftPress || wheel > 0;
    // Pushing the stick past its threshold sprints; on a keyboard Left Shift does.
    sprintHold = stickLeft || stickRight || stickForward || stickBack || key("Left Shift");

    jumpHold = key("Space");
    jumpPress = down("Space");
    crouchPress = down("C");
    if (crouchPress) crouchToggled = !crouchToggled;
    toggleCameraHold = key("V");
    toggleCameraDown = down("V");
    useHold = key("F");
    usePress = down("F");
    // Leaning has no key or button in this game: the lean flags stay false.
    selectWeaponPress = -1;
    for (int n = 1; n <= 9; ++n)
        if (down(std::to_string(n).c_str())) selectWeaponPress = n;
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
