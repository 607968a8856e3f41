#pragma once
// FPSRigidBodyWalker: the player's body on a dynamic capsule (rotation frozen). Walks, sprints,
// crouches (held by InputControl.crouchHold or the crouch key), jumps, falls, leans; keeps the
// movement state that the camera and the NPCs read.
//
// Input is read in the frame tick (a jump press is latched until the next fixed step); the
// body is driven in the fixed tick: a ground probe (sphere cast down), horizontal velocity that
// moves towards the wanted speed, a jump impulse, the crouch resize of the capsule (standing up
// waits for head room), fall tracking (`fallingDistance`, landing `dropTime`, fall damage).
// The body faces the look object's yaw.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/rules/rules.h"

namespace engine {
class CapsuleCollider;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class FPSPlayer;
class InputControl;

class FPSRigidBodyWalker : public engine::Component {
public:
    bool crouched = false;
    bool prone = false;             // this game never goes prone
    float inputX = 0;
    float inputY = 0;
    bool sprintActive = false;
    bool cancelSprint = false;
    engine::Handle<engine::CapsuleCollider> capsule;
    bool holdingBreath = false;     // never under water in this game
    bool drowning = false;
    bool hideWeapon = false;
    engine::Handle<engine::GameObject> leanObj;  // the peeking head, on layer 20
    engine::Handle<engine::Collider> leanCol;
    float leanAmt = 0;              // -1 full left .. 1 full right, 0 upright
    float leanPos = 0;              // sideways view offset, metres
    float dropTime = -10;           // last landing from a drop (NPC hearing)
    bool moving = false;
    bool jumping = false;
    float fallingDistance = 0;
    engine::Handle<engine::GameObject> mainObj;  // the player template's root
    engine::Handle<engine::GameObject> visibleBody;  // carries the VisibleBody (optional)

    // --- tuning ---
    float walkSpeed = 4.5f;
    float sprintSpeed = 7.5f;
    float crouchSpeed = 2;
    float zoomSpeedFactor = 0.6f;
    float acceleration = 40;        // m/s² towards the wanted ground velocity
    float airAcceleration = 8;
    float jumpSpeed = 5.2f;
    float standHeight = 1.9f;       // capsule height standing (crouched below)
    float crouchHeight = 1.1f;
    float standEyeHeight = 0.75f;   // eye above the body's centre
    float crouchEyeHeight = 0.3f;
    float leanDistance = 0.55f;
    float fallDamageThreshold = 6;  // metres of fall before damage
    float fallDamageMultiplier = 12;
    int groundMask = mask::PlayerGround;

    // --- state ---
    bool grounded = false;
    float eyeHeight = 0.75f;        // current eye height, eased between stand and crouch
    engine::Handle<engine::Rigidbody> body;
    engine::Handle<engine::Transform> lookTransform;  // the look object: its yaw is our facing

    // The world point the camera follows.
    engine::Vec3 EyePosition() const;
    // One fixed step of the body (called from onFixedTick; public for benchmarks).
    void StepBody(float dt);

protected:
    void onCreate() override;
    void onTick() override;
    void onFixedTick() override;

private:
    bool probeGround(float& groundY);
    bool headRoom() const;
    void setCrouch(bool on);
    bool jumpLatch_ = false;
    bool sprintHeld_ = false;  // the sprint input was held last frame
    float fallStartY_ = 0;
    bool wasGrounded_ = true;
    float jumpTime_ = -10;
};

void registerWalkerTypes();

}  // namespace game
