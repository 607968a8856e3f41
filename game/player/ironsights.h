#pragma once
// Ironsights: where the player's weapon is held. Each late tick it places the weapon holder
// (FPSPlayer.weaponObj) at its hip position, or eased to `zoomPosition` while the player aims
// through the sights, and adds on top the walk and sprint bob, the sway of turning the view
// (`side`, `raise`: the weapon trails the turn) and the landing dip the camera hands over
// (`jumpAmt`). Aiming keeps only `zoomSwayFactor` of the bob and the sway.
//
// It also picks the camera's head-bob and sway clip for the way the player moves (idle, walk,
// sprint; none in the air or when dead) on the camera's LegacyAnimation, and holds the roll
// values the camera reads. Every part it works with may be missing: it then does less.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class FPSPlayer;

class Ironsights : public engine::Component {
public:
    // --- the camera's values ---
    float jumpAmt = 0;               // landing dip, metres (0 or below), written by the camera
    float side = 0;                  // sideways sway of the weapon, metres (negative: left)
    float raise = 0;                 // upward sway of the weapon, metres
    float rollReturnSpeed = 4;       // 1/s: the view's roll returns to level
    float rollReturnSpeedSwim = 2;   // the same under water
    float sprintStrafeRoll = 1.5f;   // degrees of roll at full strafe while sprinting
    float walkStrafeRoll = 1;        // degrees of roll at full strafe otherwise
    float btLookRoll = 0.08f;        // look roll in bullet time (scaled by 1 − time scale)
    float lookRoll = 0.4f;           // degrees of roll per centimetre of `side`
    float swimLookRoll = 0.2f;       // the same under water

    // --- holding the weapon ---
    engine::Handle<FPSPlayer> FPSPlayerComponent;  // found on the own object at creation
    engine::Vec3 zoomPosition{0, -0.125f, 0.28f};  // the holder's local position through the sights
    float zoomSpeed = 6;             // 1/s: the weapon reaches the sights in 1/zoomSpeed seconds
    float zoomSwayFactor = 0.3f;     // share of bob and sway kept while aiming
    float swayAmount = 0.0003f;      // metres of sway per degree a second of turn
    float maxSway = 0.025f;          // metres
    float swaySmooth = 8;            // 1/s: how fast the sway follows the turn
    float bobSpeed = 0.9f;           // walk bob cycles (two steps) per second
    float sprintBobSpeed = 1.25f;
    engine::Vec2 bobAmount{0.012f, 0.008f};        // sideways and downward bob, metres
    engine::Vec2 sprintBobAmount{0.022f, 0.014f};
    float bobFade = 4;               // 1/s: the bob fades in and out with walking

    // --- the camera's clips (names on the camera's LegacyAnimation; "" plays none) ---
    std::string idleCameraClip = "Idle";
    std::string walkCameraClip = "Walk";
    std::string sprintCameraClip = "Sprint";
    float cameraClipFade = 0.3f;     // seconds of cross-fade between them

    // --- state ---
    engine::Vec3 hipPosition{0.f};   // the holder's local position off the sights (taken on the first frame)
    float zoomBlend = 0;             // 0 at the hip, 1 through the sights
    float bobPhase = 0;              // cycles, wraps at 1
    float bobWeight = 0;             // 0 still, 1 walking
    float sprintWeight = 0;          // 0 walking, 1 sprinting
    std::string cameraClip;          // the camera clip asked for last

protected:
    void onCreate() override;
    void onStart() override;
    void onLateTick() override;

private:
    void Sway(float dt);
    void CameraClip(const std::string& wanted);
    float lastYaw_ = 0, lastPitch_ = 0;
    bool lookKnown_ = false;
};

void registerIronsightsTypes();

}  // namespace game
