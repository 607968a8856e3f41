/*
 * Adds up the frame's look input as yaw and pitch angles and turns this object to match. Start
 * takes a base orientation; each tick scales the input, adds it to the angles, applies recoil and
 * limits, builds one quaternion per axis and snaps or eases the transform towards base times yaw
 * times pitch. The angles are the lasting state and the transform follows them, so easing does not
 * alter the aim itself.
 */
#include "game/player/smooth_mouse_look.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/app/prefs.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/held_weapon.h"
#include "game/player/input_control.h"

namespace game {

void SmoothMouseLook::InitSensi() {
    // The look reads sensitivityAmt, so a new touchSensitivity has no effect on it until this is
    // called.
    sensitivity = touchSensitivity;
    sensitivityAmt = touchSensitivity;
}

float SmoothMouseLook::LookSensitivity() const {
    const engine::GameObject* p = playerObj.get();
    const FPSPlayer* player = p ? p->component<FPSPlayer>() : nullptr;
    // The test of baseFieldOfView also guards the division below.
    if (!player || !player->zoomed || player->baseFieldOfView <= 0) return sensitivityAmt;
    const WeaponHolder* weapons = player->PlayerWeaponsComponent.get();
    const HeldWeapon* weapon = weapons ? weapons->WeaponInHand() : nullptr;
    if (!weapon || weapon->Block().zoomIsBlock) return sensitivityAmt;  // a block does not narrow the view
    // Through the sights: the player's own sights sensitivity once set, else the aim sensitivity
    // scaled by the zoom's field of view over the view's, so the view turns as fast on screen.
    const float ratio = weapon->SightsFieldOfView() / player->baseFieldOfView;
    if (const Prefs* prefs = Prefs::Instance(); prefs && prefs->HasZoomAimSensitivity())
        return prefs->ZoomAimSensitivity(ratio);
    // With a sensitivity of 4, a view of 60 degrees and sights of 30, the ratio is 0.5 and the
    // result 2.
    return sensitivityAmt * ratio;
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    // 370 becomes 10 and -370 becomes -10. With limits of -360 and 360 the clamp then has nothing
    // to cut, so yaw wraps and the player can turn round without end.
    angle = std::fmod(angle, 360.f);  // keeps the sign of angle
    return engine::math::clamp(angle, min, max);
}

bool SmoothMouseLook::MouseTurnsAtOnce() const {
    const engine::Input* input = world().findSystem<engine::Input>();
    if (!input || input->activeInput() != engine::InputKind::MouseKeyboard) return false;
    const Prefs* prefs = Prefs::Instance();
    // Without Prefs the mouse counts as unsmoothed and the view snaps.
    return !(prefs && prefs->IsMouseSmoothingOn());
}

void SmoothMouseLook::Snap() {
    // The order matters: pitch is applied within the yawed frame. Swapped, looking up or down
    // while turned would tilt the horizon.
    transform().setRotation(originalRotation * xQuaternion * yQuaternion);
}

void SmoothMouseLook::onDisable() {
    // No view to turn: the pointer goes back to the player.
    if (engine::Input* input = world().findSystem<engine::Input>()) input->setMouseCaptureWanted(false);
}

void SmoothMouseLook::onStart() {
    // The main camera's player, when it has one, replaces the handle set here, and the input is
    // then looked up on that player.
    if (CameraControl* cc = CameraControl::Main())
        if (cc->playerObj) playerObj = cc->playerObj;
    if (engine::GameObject* p = playerObj.get())
        if (!InputComponent) InputComponent = p->component<InputControl>();
    // Otherwise physics could turn the body against the view.
    if (engine::Rigidbody* rb = component<engine::Rigidbody>()) rb->setFreezeRotation(true);
    myTransform = &transform();
    engine::Vec3 e = transform().parent() ? transform().parent()->eulerAngles() : transform().eulerAngles();
    // Roll is dropped from the base, so the view starts level.
    originalRotation = engine::math::euler(e.x, e.y, 0);
    InitSensi();
}

void SmoothMouseLook::onTick() {
    const engine::Clock& clock = world().clock();
    // The pointer: free while paused, wanted for looking otherwise (a click captures it).
    const bool running = clock.timeScale > 0 && clock.smoothDeltaTime > 0;
    if (engine::Input* input = world().findSystem<engine::Input>()) input->setMouseCaptureWanted(running);
    // Past this point timeScale is above 0, which the division in the easing relies on.
    if (!running) return;
    InputControl* in = InputComponent.get();
    if (in) in->Refresh();  // this frame's input, whichever of us ticks first
    const float lx = in ? in->lookX : 0, ly = in ? in->lookY : 0;
    const float oldX = rotationX;
    // Slow motion slows the turn too: at a time scale of 0.5 the same drag turns half as far.
    const float k = LookSensitivity() * clock.timeScale;
    // While dzAiming is set the input leaves the angles alone, but recoil and limits still apply.
    if (!dzAiming) {
        rotationX += lx * k;
        rotationY += invertVerticalLook ? -ly * k : ly * k;
    }
    // Recoil normally rides on top of the angle. Once it exceeds the limit less this tick's turn
    // (above 80 for a limit of 85 and a turn of 5), it moves into the angle and is cleared, which
    // leaves their sum unchanged.
    if (maximumY - ly * k < recoilY) {
        rotationY += recoilY;
        recoilY = 0;
    }
    if (maximumX - lx * k < recoilX) {
        rotationX += recoilX;
        recoilX = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits shift by the recoil so that the sum stays in range: with limits of 85 either way
    // and a recoil of 5, rotationY may run from -90 to 80 and the sum from -85 to 85.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;
    xQuaternion = engine::math::angleAxis(rotationX + recoilX, engine::math::kUp);
    yQuaternion = engine::math::angleAxis(rotationY + recoilY, -engine::math::kRight);
    // The shortest signed difference, so a wrap from 359 to 1 counts as 2, not -358.
    horizontalDelta = engine::math::deltaAngle(oldX, rotationX);
    // In third person the angles above are kept up to date, but the transform is left alone.
    if (thirdPerson) return;
    if (float(clock.time) <= playerMovedTime + 0.1f || !shouldSlerp || MouseTurnsAtOnce()) {
        Snap();
    } else {
        // smoothSpeed is the share of the way covered in a sixtieth of a second: at time scale 1,
        // 0.35 stays 0.35 at 60 frames a second and becomes 0.7 at 30.
        float f = smoothSpeed * clock.smoothDeltaTime * 60 / clock.timeScale;
        transform().setRotation(engine::math::slerp(transform().rotation(), originalRotation * xQuaternion * yQuaternion, f));
    }
    // Easing between two level rotations can pass through a tilted one, so roll is removed again.
    engine::Vec3 e = transform().eulerAngles();
    transform().setEulerAngles({e.x, e.y, 0});
}

void registerSmoothMouseLookTypes() {
    using S = SmoothMouseLook;
    engine::TypeRegistry::instance()
        .add<SmoothMouseLook>("SmoothMouseLook")
        .state("InputComponent", &S::InputComponent)
        .state("playerObj", &S::playerObj)
        .field("mouseSensitivity", &S::mouseSensitivity)
        .field("touchSensitivity", &S::touchSensitivity)
        .state("sensitivity", &S::sensitivity)
        .state("sensitivityAmt", &S::sensitivityAmt)
        .field("minimumX", &S::minimumX)
        .field("maximumX", &S::maximumX)
        .field("minimumY", &S::minimumY)
        .field("maximumY", &S::maximumY)
        .state("rotationX", &S::rotationX)
        .state("rotationY", &S::rotationY)
        .state("xQuaternion", &S::xQuaternion)
        .state("yQuaternion", &S::yQuaternion)
        .state("inputY", &S::inputY)
        .state("horizontalDelta", &S::horizontalDelta)
        .field("smoothSpeed", &S::smoothSpeed)
        .field("shouldSlerp", &S::shouldSlerp)
        .state("playerMovedTime", &S::playerMovedTime)
        .state("originalRotation", &S::originalRotation)
        .state("myTransform", &S::myTransform)
        .state("recoilX", &S::recoilX)
        .state("recoilY", &S::recoilY)
        .state("dzAiming", &S::dzAiming)
        .field("invertVerticalLook", &S::invertVerticalLook)
        .state("thirdPerson", &S::thirdPerson)
        .state("tpIdleCamRotate", &S::tpIdleCamRotate)
        .method("InitSensi", &S::InitSensi);
}

}  // namespace game
