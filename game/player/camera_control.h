#pragma once
// CameraControl: the component on the mission's main camera. Each late tick it places the camera
// at the player's head with a smoothed follow, lets the camera's local rotation settle back to
// level while it adds the sway of its clips, the head-bob angles and the roll of leaning,
// strafing and turning, and hands the weapon a dip after each touchdown. It also carries a
// third-person mode: an orbit behind the player with zoom and a pull-in in front of walls,
// entered only through the camera-toggle input (or `thirdPersonActive` in data).
//
// Scene arrangement: the camera's parent carries the look (SmoothMouseLook) and turns from the
// look input; the camera may carry a LegacyAnimation whose clips drive CameraYawAmt,
// CameraPitchAmt and CameraRollAmt. Every other part of the player (Ironsights, GunSway,
// VisibleBody, the animation) may be missing: the camera then uses its own defaults.
//
// The main camera's CameraControl is also how the rest of the game finds the player (see
// find_player.h).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/rules/rules.h"

namespace engine {
class GameObject;
class LegacyAnimation;
class Transform;
}  // namespace engine

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class GunSway;
class InputBindings;
class InputControl;
class Ironsights;
class SmoothMouseLook;
class VisibleBody;

class CameraControl : public engine::Component {
public:
    engine::Handle<engine::GameObject> playerObj;  // designer-set: the player character
    engine::Handle<engine::GameObject> weaponObj;  // the weapon holder, from FPSPlayer on the first frame
    engine::Handle<engine::Transform> myTransform, playerObjTransform, mainCameraTransform;
    engine::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Handle<Ironsights> IronsightsComponent;
    engine::Handle<SmoothMouseLook> MouseLookComponent;  // on the camera's parent
    engine::Handle<VisibleBody> VisibleBodyComponent;
    engine::Handle<FPSPlayer> FPSPlayerComponent;
    engine::Handle<InputControl> InputComponent;
    engine::Handle<GunSway> GunSwayComponent;                 // on the weapon holder
    engine::Handle<engine::LegacyAnimation> AnimationComponent;  // on the camera

    // Sway rates animated by the camera's clips: each unit turns the view 75 degrees a second.
    // Reset to 0 whenever no clip plays.
    float CameraYawAmt = 0, CameraPitchAmt = 0, CameraRollAmt = 0;
    // Head-bob angles of this frame in degrees (pitch, yaw, roll), written from outside. They are
    // added each frame as they stand, so a writer scales them by the frame time.
    engine::Vec3 bobAngles{0.f};
    engine::Quat tempCamAngles{1, 0, 0, 0};  // last local rotation set in first person
    float returnSpeedAmt = 4;                // 1/s: the local rotation's return to level

    // --- designer-set values, in groups (each member a field of its own name in data files) ---
    // The weapon's dip after a touchdown.
    struct Landing {
        float landTime = 0.35f;  // length of the dip, seconds
        float landAmt = 20;      // speed of the dip (units a second)
        template <class V>
        static void fields(V&& v) {
            v("landTime", &Landing::landTime);
            v("landAmt", &Landing::landAmt);
        }
    };
    // The first-person follow of the player's head.
    struct Follow {
        float dampOriginX = 0;          // camera offset along the player's right, metres
        float dampOriginY = 0;          // camera offset up from the followed point, metres
        float camSmoothSpeed = 0.075f;  // smoothing time of the follow, seconds
        template <class V>
        static void fields(V&& v) {
            v("dampOriginX", &Follow::dampOriginX);
            v("dampOriginY", &Follow::dampOriginY);
            v("camSmoothSpeed", &Follow::camSmoothSpeed);
        }
    };
    // The third-person orbit.
    struct Orbit {
        bool allowThirdPerson = true;         // the camera-toggle input is obeyed
        engine::Vec2 offset{0.f};             // sideways and upward offset of the camera, metres
        float minZoom = 1.45f, maxZoom = 10;  // distance range behind the player, metres
        float verticalMin = -25, verticalMax = 85;  // pitch range of the orbit, degrees
        float sphereSizeTpCol = 0.3f;         // radius of the wall test, metres
        float rayTestPadding = -0.5f;         // added to a wall distance
        float fpZoomHeadHeight = 1.27f;       // height the camera eases to when switching back
        float tpModeSwitchZoomDist = 0.65f;   // distance used while switching
        int clipMask = mask::CameraClip;      // layers that block the camera
        template <class V>
        static void fields(V&& v) {
            v("allowThirdPerson", &Orbit::allowThirdPerson);
            v("offset", &Orbit::offset);
            v("minZoom", &Orbit::minZoom);
            v("maxZoom", &Orbit::maxZoom);
            v("verticalMin", &Orbit::verticalMin);
            v("verticalMax", &Orbit::verticalMax);
            v("sphereSizeTpCol", &Orbit::sphereSizeTpCol);
            v("rayTestPadding", &Orbit::rayTestPadding);
            v("fpZoomHeadHeight", &Orbit::fpZoomHeadHeight);
            v("tpModeSwitchZoomDist", &Orbit::tpModeSwitchZoomDist);
            v("clipMask", &Orbit::clipMask);
        }
    };
    Landing landing;
    Follow follow;
    Orbit orbit;
    bool thirdPersonActive = false;  // in third person (data may start the camera there)
    bool viewUnderwater = false;     // selects the swimming roll values

    // --- landing dip ---
    bool landState = false;      // the player counts as on the ground
    float landStartTime = 0;     // game time of the last touchdown
    float landElapsedTime = 0;   // seconds since it
    float landValue = 0;         // current dip (0 or below)
    float gunDown = 0;           // the dip handed to the weapon, metres (0 or below)

    // --- follow ---
    engine::Vec3 dampVel{0.f};     // velocity state of the follow
    float lerpSpeedAmt = 0;        // smoothing time in use
    // Game time of the player's last abrupt move, written from outside: for 0.75 s after it
    // the follow does not smooth and the weapon gets no landing dip.
    float movingTime = 0;
    engine::Vec3 targetPos{1, 1, 1};    // the point followed
    engine::Vec3 targetPos2{0.f};       // third person: origin of the wall test
    engine::Vec3 camPos{0.f};           // the camera's computed position
    engine::Vec3 tempLerpPos{1, 1, 1};  // the smoothed follow position
    float rollAmt = 0, lookRollAmt = 0;  // current strafe and look roll factors

    // --- third person ---
    engine::Vec2 offsetAmt{0.f};   // the offset in use, eased towards `offset`
    float vertical = 0, horizontal = 0;   // pitch and yaw of the orbit, degrees
    bool angleState = false;    // the player was active in the last third-person frame
    bool tpState = false;       // the last frame was third person
    bool tpSwitching = false;   // easing back into first person
    bool rotating = false;      // the toggle is held: the orbit turns (weapons hold fire)
    bool idleRotating = false;  // the camera orbits an idle player
    bool rotated = false;       // the orbit turned while the player moved
    bool tpPressState = true;   // the last toggle press was used up
    float tpPressTime = 0;      // game time the toggle went down
    float zoomDistance = 0, smoothedDistance = 0, targetDistance = 0, currentDistance = 0, distanceVelocity = 0;
    engine::Vec3 direction{0.f};   // from the followed point to the camera (per metre of distance)
    engine::Quat camRotation{1, 0, 0, 0};

    // The remainder of angle ÷ 360 (with the sign of angle), clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // Sweeps a sphere of sphereSizeTpCol from `target` along `dir` over zoomDistance against
    // clipMask: on a hit the hit distance − zoomDistance + rayTestPadding (how much nearer the
    // camera must come), else 0.
    float AdjustLineOfSight(const engine::Vec3& target, const engine::Vec3& dir) const;

    // The CameraControl on the scene's main camera, or null.
    static CameraControl* Main();

protected:
    void onStart() override;
    void onLateTick() override;

private:
    void CameraToggle(float now);
    void Follow(float now);
    void FirstPerson(float now);
    void RestoreFirstPerson(float now);
    void ThirdPerson(float now);
    void LandingDip(float now);
    engine::Transform* lookTransform() const;  // the camera's parent, or the camera itself
    std::shared_ptr<InputBindings> bindings_;  // the wheel's zoom
};

void registerCameraControlTypes();

}  // namespace game
