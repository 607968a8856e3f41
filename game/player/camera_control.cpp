/*
 * Places the player's camera each late tick, at the eyes or on an orbit behind the body, and works
 * out the weapon's dip after a landing. onStart caches the player's components; then CameraToggle
 * picks the mode, Follow smooths the point to look from, and FirstPerson or ThirdPerson builds the
 * view on it. thirdPersonActive is the mode asked for and tpState the mode last set up: where they
 * differ, the entry or return work runs once. The mouse look usually sits on the parent transform,
 * so the code moves parent and camera as a pair.
 */
#include "game/player/camera_control.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/gun_sway.h"
#include "game/player/held_weapon.h"
#include "game/player/input_control.h"
#include "game/player/ironsights.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/visible_body.h"
#include "game/rules/input_bindings.h"

namespace game {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

namespace {
constexpr float kNoSmoothTime = 0.75f;      // seconds after movingTime without smoothing or dip
constexpr float kPressTime = 0.2f;          // a shorter toggle press switches, a longer one orbits
constexpr float kSwayRate = 75;             // degrees a second per unit of CameraYawAmt & co.
constexpr float kLoadLevelTime = 1;         // seconds after a scene load that level the roll fast
constexpr float kLoadReturnSpeed = 32;
constexpr float kFallbackReturnSpeed = 4;   // without Ironsights, or with a speed that never levels
}  // namespace

// Looked up at each call, so a change of main camera takes effect at once. Null without a main
// camera.
CameraControl* CameraControl::Main() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->component<CameraControl>() : nullptr;
}

// Uses the mouse look's own clamp, so that the orbit and the look limit angles alike.
float CameraControl::ClampAngle(float angle, float min, float max) { return SmoothMouseLook::ClampAngle(angle, min, max); }

// Returns how far to shift the camera along `dir`, not a distance from the target; 0 means a clear
// view. With a zoom of 4, a hit at 2.5 and a padding of 0.2 the result is -1.3, which ThirdPerson
// adds to its zoom of 4 to end at 2.7.
float CameraControl::AdjustLineOfSight(const Vec3& target, const Vec3& dir) const {
    engine::RaycastHit hit;
    if (zoomDistance > 0 &&
        engine::Physics::sphereCast(target, orbit.sphereSizeTpCol, dir, &hit, zoomDistance, orbit.clipMask,
                                    engine::QueryTriggers::Ignore))
        return hit.distance - zoomDistance + orbit.rayTestPadding;
    return 0;
}

// The transform that carries the look: the parent, or the camera itself when it has none. Callers
// can therefore use the result without a null test.
engine::Transform* CameraControl::lookTransform() const {
    return transform().parent() ? transform().parent() : &transform();
}

void CameraControl::onStart() {
    bindings_ = InputBindings::Load();
    // The player as the main camera names it (this component, when it is the main camera's).
    if (CameraControl* main = Main(); main && main != this && main->playerObj) playerObj = main->playerObj;
    myTransform = &transform();
    if (engine::Camera* cam = engine::Camera::main()) {
        mainCameraTransform = &cam->transform();
        // Animations far from (or behind) the eyes that see them are sampled less often.
        if (cam->gameObject().id() == gameObject().id())
            world().system<engine::AnimationSystem>().setViewer(engine::Handle<engine::Transform>(transform()));
    }
    // Without a parent there is no mouse look, and ThirdPerson then keeps its last angles.
    if (engine::Transform* parent = transform().parent())
        MouseLookComponent = parent->gameObject().component<SmoothMouseLook>();
    AnimationComponent = component<engine::LegacyAnimation>();
    if (engine::GameObject* p = playerObj.get()) {
        playerObjTransform = &p->transform();
        FPSPlayerComponent = p->component<FPSPlayer>();
        FPSWalkerComponent = p->component<FPSRigidBodyWalker>();
        IronsightsComponent = p->component<Ironsights>();
        InputComponent = p->component<InputControl>();
        if (FPSPlayer* fp = FPSPlayerComponent.get()) weaponObj = fp->weaponObj;
        if (FPSRigidBodyWalker* w = FPSWalkerComponent.get())
            if (engine::GameObject* vb = w->visibleBody.get()) VisibleBodyComponent = vb->component<VisibleBody>();
        // Start at the player, not at the default follow point far away.
        tempLerpPos = p->transform().position();
        dampVel = Vec3(0.f);
    }
    // Has to follow the player block, which may have just set weaponObj from FPSPlayer.
    if (engine::GameObject* holder = weaponObj.get()) GunSwayComponent = holder->component<GunSway>();
    offsetAmt = orbit.offset;
    currentDistance = 0;
    zoomDistance = 0;
}

// Follow must run before either view, as both start from its tempLerpPos. The test for positive
// time steps also protects the division by timeScale in ThirdPerson.
void CameraControl::onLateTick() {
    const engine::Clock& clock = world().clock();
    const float now = float(clock.time);
    // A paused game keeps its camera; the landing dip keeps its value.
    if (clock.timeScale > 0 && clock.deltaTime > 0 && clock.smoothDeltaTime > 0 && clock.time > 0) {
        if (orbit.allowThirdPerson) CameraToggle(now);
        engine::LegacyAnimation* anim = AnimationComponent.get();
        // FirstPerson adds these amounts every frame, so a value left over from a finished
        // animation would keep turning the view.
        if (!anim || !anim->isPlaying()) CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0;
        if (playerObj) {
            Follow(now);
            if (!thirdPersonActive) FirstPerson(now);
            else ThirdPerson(now);
        }
    }
    LandingDip(now);
}

// Short press: into third person, or (in it) back out. Long hold: the orbit turns.
void CameraControl::CameraToggle(float now) {
    InputControl* in = InputComponent.get();
    if (!in) return;
    // A press from first person switches at once and marks itself as used, so its release does
    // nothing more. A press in third person is left open until the release shows how long it was.
    if (in->toggleCameraDown) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpPressState = true;
        }
    }
    if (!in->toggleCameraHold) {
        // A release after 0.1 s in third person starts the zoom back in. One after 0.5 s fails
        // this test and just ends the orbit.
        if (now - tpPressTime < kPressTime && !tpPressState) {
            if (!thirdPersonActive) thirdPersonActive = true;
            else tpSwitching = true;
        }
        rotating = false;
        // After orbiting an idle player the view angle is kept, and the body turns to it on the
        // next action. An orbit made while moving leaves `rotated` set, so that ThirdPerson goes
        // back to the body's heading.
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (now - tpPressTime > kPressTime) {
        // This also holds for the press that entered third person, if the key stays down.
        rotating = true;
    }
}

void CameraControl::Follow(float now) {
    const engine::Clock& clock = world().clock();
    engine::Transform& player = playerObj->transform();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // The walker keeps its centre where it is and shrinks the capsule from the top when it
    // crouches: follow the lowered head.
    targetPos = player.position();
    if (walker) {
        // With a standing eye height of 1.6 and a current one of 1.0, the target drops by 0.6.
        targetPos.y += walker->eyeHeight - walker->standEyeHeight;
        if (!thirdPersonActive) targetPos += player.right() * walker->leanPos;
    }
    if (now < movingTime + kNoSmoothTime) {
        // lerpSpeedAmt is a smoothing time, despite its name: zero asks for no lag, and a larger
        // value follows more slowly.
        lerpSpeedAmt = 0;
    } else {
        // Away from where the framework keeps the player object the follow is nearly rigid.
        bool kept = true;
        if (FPSPlayer* fp = FPSPlayerComponent.get()) {
            engine::Transform* parent = player.parent();
            engine::GameObject* root = walker ? walker->mainObj.get() : nullptr;
            kept = fp->removePrefabRoot ? parent == nullptr : (root && parent == &root->transform());
        }
        // The time grows by at most 1 per second, so smoothing returns gradually after a move: a
        // camSmoothSpeed of 0.1 is reached after 0.1 s.
        lerpSpeedAmt = math::moveTowards(lerpSpeedAmt, kept ? follow.camSmoothSpeed : 0.01f, clock.deltaTime);
    }
    // dampVel carries the follow speed between frames and must not be reset while the camera
    // follows.
    tempLerpPos = math::smoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, clock.smoothDeltaTime);
}

void CameraControl::FirstPerson(float now) {
    const engine::Clock& clock = world().clock();
    engine::Transform& player = playerObj->transform();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    Ironsights* sights = IronsightsComponent.get();
    SmoothMouseLook* look = MouseLookComponent.get();

    camPos = tempLerpPos + player.right() * follow.dampOriginX + Vec3(0, follow.dampOriginY, 0);
    if (tpState) RestoreFirstPerson(now);
    // The parent goes first because moving it carries the camera along. Setting the camera
    // afterwards removes any offset the orbit left between them.
    lookTransform()->setPosition(camPos);
    transform().setPosition(camPos);
    if (look) look->thirdPerson = false;

    if (clock.timeSinceLevelLoad < kLoadLevelTime) returnSpeedAmt = kLoadReturnSpeed;
    else if (sights) returnSpeedAmt = viewUnderwater ? sights->rollReturnSpeedSwim : sights->rollReturnSpeed;
    // A return speed that never levels would leave a view kick tilted for good.
    if (!(returnSpeedAmt > 0)) returnSpeedAmt = kFallbackReturnSpeed;

    const bool sprinting = walker && walker->sprintActive;
    const float ts = clock.timeScale;
    if (sights) {
        // The factor (1 - ts) makes the slow-motion roll grow as time slows: at a time scale of
        // 0.25 a walking player gets -375 times btLookRoll. A sprint at normal speed gives no look
        // roll, since the factor is zero.
        if (sprinting) {
            rollAmt = sights->sprintStrafeRoll;
            lookRollAmt = (1 - ts) * -1000 * sights->btLookRoll;
        } else {
            rollAmt = sights->walkStrafeRoll;
            if (viewUnderwater) lookRollAmt = sights->swimLookRoll * -100;
            else if (ts < 1) lookRollAmt = (1 - ts) * -500 * sights->btLookRoll;
            else lookRollAmt = sights->lookRoll * -100;
        }
    } else {
        rollAmt = lookRollAmt = 0;
    }

    // Back towards level, then this frame's sway, bob and roll on top.
    const float t = clock.deltaTime, r = returnSpeedAmt;
    engine::Transform& me = transform();
    // Each frame gives back a share t * r of the tilt, and the lean and strafe terms below add
    // theirs with the same share. The tilt thus settles near the wanted angle whatever the return
    // speed: a leanAmt of 1 ends at about -3 degrees of roll.
    me.setLocalRotation(math::slerp(me.localRotation(), Quat(1, 0, 0, 0), t * r));
    const Vec3 e = me.localEulerAngles();
    const float leanAmt = walker ? walker->leanAmt : 0, inputX = walker ? walker->inputX : 0;
    const float side = sights ? sights->side : 0;
    const float pitch = e.x - bobAngles.x + CameraPitchAmt * t * kSwayRate;
    const float yaw = e.y + bobAngles.y + CameraYawAmt * t * kSwayRate;
    const float roll = e.z - bobAngles.z + CameraRollAmt * t * kSwayRate + leanAmt * -3 * t * r -
                       inputX * rollAmt * t * r - side * lookRollAmt * t * r;
    tempCamAngles = math::euler(pitch, yaw, roll);
    me.setLocalRotation(tempCamAngles);
}

// The first first-person frame after third person: the look takes over the orbit's angles, the
// weapon sway starts settled and the body shows as in first person.
void CameraControl::RestoreFirstPerson(float now) {
    engine::Transform* parent = lookTransform();
    SmoothMouseLook* look = MouseLookComponent.get();
    if (look) {
        look->playerMovedTime = now;
        look->setEnabled(false);
    }
    // Built from the same angles, with the same minus on the pitch, as the orbit's rotation, so
    // the view keeps its aim across the switch.
    parent->setRotation(math::euler(-vertical, horizontal, 0));
    transform().setRotation(parent->rotation());
    if (look) {
        // The angles are written after the look is enabled again, so that they win over anything
        // it may set on being enabled.
        look->setEnabled(true);
        look->rotationX = horizontal;
        look->rotationY = vertical;
        // ThirdPerson has already folded recoilY into `vertical`; keeping it here would count the
        // recoil twice.
        look->horizontalDelta = look->recoilX = look->recoilY = 0;
        look->xQuaternion = look->yQuaternion = look->originalRotation = Quat(1, 0, 0, 0);
    }
    if (GunSway* sway = GunSwayComponent.get()) {
        sway->setEnabled(true);
        sway->localRaise = sway->localSide = 0;
    }
    if (VisibleBody* body = VisibleBodyComponent.get()) body->ShowFirstPerson();
    // Cleared last, so that FirstPerson does this work once per switch.
    tpState = false;
}

void CameraControl::ThirdPerson(float now) {
    const engine::Clock& clock = world().clock();
    const float sdt = clock.smoothDeltaTime;
    engine::Transform& player = playerObj->transform();
    engine::Transform* parent = lookTransform();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    SmoothMouseLook* look = MouseLookComponent.get();
    FPSPlayer* fp = FPSPlayerComponent.get();

    camPos = tempLerpPos;
    if (!tpState) {
        if (look) {
            look->playerMovedTime = now;
            // The orbit starts from the body's heading, behind the player.
            look->rotationX = parent->eulerAngles().y;
        }
        camRotation = parent->rotation();
        currentDistance = 0;
        // The camera starts near the head and eases out to half the maximum zoom. With a switch
        // distance of 1.5 it begins at 1.3, or at 0.5 in a sprint.
        smoothedDistance = orbit.tpModeSwitchZoomDist - (walker && walker->sprintActive ? 1.0f : 0.2f);
        zoomDistance = orbit.maxZoom * 0.5f;
        if (GunSway* sway = GunSwayComponent.get()) sway->setEnabled(false);
        if (VisibleBody* body = VisibleBodyComponent.get()) body->ShowThirdPerson();
        tpState = true;
    }
    // The weapon sway is off in this mode, so the holder is turned here, with the rotation the
    // camera had at the end of the last frame.
    if (engine::GameObject* holder = weaponObj.get()) holder->transform().setRotation(transform().rotation());
    if (look) look->thirdPerson = true;

    horizontal = look ? look->rotationX : horizontal;
    // Recoil lifts the view before the clamp, so a kick cannot push the orbit past its vertical
    // limits.
    vertical = ClampAngle(look ? look->rotationY + look->recoilY : vertical, orbit.verticalMin, orbit.verticalMax);
    horizontal = ClampAngle(horizontal, -360, 360);
    // At 60 frames a second this closes 0.15 of the gap per frame.
    smoothedDistance = math::lerp(smoothedDistance, zoomDistance, sdt * 9);
    const Vec3 up = player.up();
    targetPos2 = camPos + up * (offsetAmt.y * 1.25f);
    // Dividing by the time scale keeps the orbit as quick to turn in slow motion. At 60 frames a
    // second the share is 0.35 per frame.
    camRotation = math::slerp(camRotation, math::euler(-vertical, horizontal, 0), sdt * 0.35f * 60 / clock.timeScale);
    // The side step is divided by the distance because the placement below multiplies by it again:
    // an offset of 0.5 at distance 2 gives -0.25, and so 0.5 to the side. At distance zero the old
    // direction stays.
    if (smoothedDistance != 0) direction = camRotation * Vec3(-offsetAmt.x / smoothedDistance, 0, -1);

    // On the way back to first person the zoom shrinks to the switch distance, and neither the
    // wheel nor the line of sight is consulted.
    if (tpSwitching) {
        offsetAmt = glm::mix(offsetAmt, engine::Vec2(0, orbit.fpZoomHeadHeight), math::clamp01(sdt * 6));
        zoomDistance = orbit.tpModeSwitchZoomDist;
        currentDistance = math::smoothDamp(currentDistance, 0, distanceVelocity, 0.075f, sdt);
        // The easing approaches its goal without quite reaching it, hence the 0.2 margin. tpState
        // stays true here, which makes the next frame's FirstPerson call RestoreFirstPerson.
        if (smoothedDistance < orbit.tpModeSwitchZoomDist + 0.2f) {
            zoomDistance = smoothedDistance = targetDistance = currentDistance = 0;
            const engine::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
            targetPos2 = camPos + up * (offsetAmt.y * (capsule ? capsule->height() * 0.5f : 1.f));
            thirdPersonActive = tpSwitching = false;
        }
    } else {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // The cap pulls the camera in at once when something blocks the view and leaves the last
        // 0.5 to the damping. If the target falls from 0 to -1.5, this frame already gives -1.0 or
        // less; the way back out is damped.
        currentDistance = std::min(targetDistance + 0.5f,
                                   math::smoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, sdt));
        offsetAmt = glm::mix(offsetAmt, orbit.offset, math::clamp01(sdt * 6));
        const engine::Input* input = world().findSystem<engine::Input>();
        const float wheel = input && bindings_ ? bindings_->Axis(Action::CameraZoom, *input) : 0;
        // A positive wheel value zooms in: 0.1 shortens the distance by 0.5. The new zoom enters
        // the distance from the next frame on.
        zoomDistance = math::clamp(zoomDistance + wheel * -5, orbit.minZoom, orbit.maxZoom);
    }

    // While the player does something the body turns with the orbit; an idle player is orbited.
    InputControl* in = InputComponent.get();
    WeaponHolder* weapons = fp ? fp->PlayerWeaponsComponent.get() : nullptr;
    const bool moveInput = in && (in->moveX != 0 || in->moveY != 0);
    const bool active = !rotating && (moveInput || (in && (in->fireHold || in->grenadeHold)) ||
                                      (weapons && weapons->ThrowingOffhand()) || (fp && fp->zoomed));
    // `placed` is the one transform moved at the end. Moving the parent takes the camera with it;
    // for an idle player just the camera moves, so the parent keeps its heading.
    engine::Transform* placed = parent;
    if (active) {
        if (!angleState) {
            if (rotated) {
                if (look) look->rotationX = parent->eulerAngles().y;
                rotated = false;
            }
            // Puts the camera back on its parent, since while idle it was turned and moved alone.
            // From here the parent's rotation steers both.
            transform().setPositionAndRotation(parent->position(), parent->rotation());
            if (VisibleBody* body = VisibleBodyComponent.get()) body->camModeSwitchedTime = now;
            angleState = true;
        }
        idleRotating = false;
        if (look) look->tpIdleCamRotate = false;
        parent->setRotation(camRotation);
    } else {
        if (angleState) {
            // The parent keeps the last view as its heading, because from now on the camera turns
            // without it.
            parent->setRotation(transform().rotation());
            angleState = false;
        }
        // Moving while the key is held lets the view swing free of the walking direction;
        // `rotated` remembers to bring it back afterwards.
        if (rotating && moveInput) {
            idleRotating = false;
            rotated = true;
        } else {
            idleRotating = true;
        }
        if (look) look->tpIdleCamRotate = true;
        transform().setRotation(camRotation);
        placed = &transform();
    }
    // `direction` points backwards, so a larger sum is farther from the player. currentDistance is
    // negative when the view is blocked and brings the camera closer.
    placed->setPosition(camPos + direction * (currentDistance + smoothedDistance) + up * offsetAmt.y);

    // Clears sway offsets that would otherwise stay on the weapon of a player who stands still.
    if (walker && !walker->moving)
        if (Ironsights* sights = IronsightsComponent.get()) sights->side = sights->raise = 0;
}

// After a touchdown the weapon dips for half of landTime and comes back over the other half.
void CameraControl::LandingDip(float now) {
    const float dt = world().clock().deltaTime;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    landElapsedTime = now - landStartTime;
    // Drops of less than 1.25 without a jump count as grounded, so small steps cause no dip.
    // Without a walker the player counts as grounded.
    const bool grounded = !walker || (walker->fallingDistance < 1.25f && !walker->jumping);
    if (grounded && !landState) {
        landStartTime = now;
        landState = true;
    } else if (!grounded && landState && landElapsedTime >= landing.landTime) {
        // The state is released once the last dip has run out, so a quick second jump cannot
        // restart a dip halfway.
        landState = false;
    }
    if (landElapsedTime < landing.landTime) {
        // With a landTime of 0.4 and a landAmt of 10, the value falls to about -2 in 0.2 s and
        // climbs back over the next 0.2 s.
        if (landElapsedTime <= landing.landTime * 0.5f) landValue -= landing.landAmt * dt;
        else landValue += landing.landAmt * dt;
    } else {
        // Frame steps rarely cancel exactly, so the rest is removed here.
        landValue = 0;
    }
    FPSPlayer* fp = FPSPlayerComponent.get();
    // The divisor doubles while zoomed, which halves the dip: -2 gives about -0.021, or -0.010
    // when zoomed.
    gunDown = landValue / (fp && fp->zoomed ? 192.f : 96.f);
    if (Ironsights* sights = IronsightsComponent.get()) sights->jumpAmt = now > movingTime + kNoSmoothTime ? gunDown : 0;
}

void registerCameraControlTypes() {
    using C = CameraControl;
    // The registry's names are strings of their own, so renaming a C++ member leaves them
    // unchanged.
    engine::TypeRegistry::instance()
        .add<CameraControl>("CameraControl")
        .field("playerObj", &C::playerObj)
        .group("landing", &C::landing)
        .group("follow", &C::follow)
        .group("orbit", &C::orbit)
        .field("thirdPersonActive", &C::thirdPersonActive)
        .field("viewUnderwater", &C::viewUnderwater)
        .state("weaponObj", &C::weaponObj)
        .state("myTransform", &C::myTransform)
        .state("playerObjTransform", &C::playerObjTransform)
        .state("mainCameraTransform", &C::mainCameraTransform)
        .state("FPSWalkerComponent", &C::FPSWalkerComponent)
        .state("IronsightsComponent", &C::IronsightsComponent)
        .state("MouseLookComponent", &C::MouseLookComponent)
        .state("VisibleBodyComponent", &C::VisibleBodyComponent)
        .state("FPSPlayerComponent", &C::FPSPlayerComponent)
        .state("InputComponent", &C::InputComponent)
        .state("GunSwayComponent", &C::GunSwayComponent)
        .state("AnimationComponent", &C::AnimationComponent)
        .state("CameraYawAmt", &C::CameraYawAmt)
        .state("CameraPitchAmt", &C::CameraPitchAmt)
        .state("CameraRollAmt", &C::CameraRollAmt)
        .state("bobAngles", &C::bobAngles)
        .state("tempCamAngles", &C::tempCamAngles)
        .state("returnSpeedAmt", &C::returnSpeedAmt)
        .state("landState", &C::landState)
        .state("landStartTime", &C::landStartTime)
        .state("landElapsedTime", &C::landElapsedTime)
        .state("landValue", &C::landValue)
        .state("gunDown", &C::gunDown)
        .state("dampVel", &C::dampVel)
        .state("lerpSpeedAmt", &C::lerpSpeedAmt)
        .state("movingTime", &C::movingTime)
        .state("targetPos", &C::targetPos)
        .state("targetPos2", &C::targetPos2)
        .state("camPos", &C::camPos)
        .state("tempLerpPos", &C::tempLerpPos)
        .state("rollAmt", &C::rollAmt)
        .state("lookRollAmt", &C::lookRollAmt)
        .state("offsetAmt", &C::offsetAmt)
        .state("vertical", &C::vertical)
        .state("horizontal", &C::horizontal)
        .state("angleState", &C::angleState)
        .state("tpState", &C::tpState)
        .state("tpSwitching", &C::tpSwitching)
        .state("rotating", &C::rotating)
        .state("idleRotating", &C::idleRotating)
        .state("rotated", &C::rotated)
        .state("tpPressState", &C::tpPressState)
        .state("tpPressTime", &C::tpPressTime)
        .state("zoomDistance", &C::zoomDistance)
        .state("smoothedDistance", &C::smoothedDistance)
        .state("targetDistance", &C::targetDistance)
        .state("currentDistance", &C::currentDistance)
        .state("distanceVelocity", &C::distanceVelocity)
        .state("direction", &C::direction)
        .state("camRotation", &C::camRotation)
        .method("AdjustLineOfSight", &C::AdjustLineOfSight);
}

}  // namespace game
