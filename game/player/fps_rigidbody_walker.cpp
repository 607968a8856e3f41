/*
 * Input and movement run at two rates here. Each frame, onTick turns the input component's values
 * into walk input, sprint, crouch, lean and eye height. Each physics step, StepBody reads those
 * members, probes the ground, tracks falls and writes the rigidbody's velocity. The steps inside
 * StepBody depend on their order, because landing is detected by comparing this step's ground
 * result with the one before. A landing after a long fall goes back into the FPSPlayer on the same
 * object as damage.
 */
#include "game/player/fps_rigidbody_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"

namespace game {

using engine::Vec3;

// Handles already set are kept; only empty ones are looked up on this object. With the centre at
// zero the object's position is the middle of the standing capsule, 0.95 m above the feet at a
// height of 1.9.
void FPSRigidBodyWalker::onCreate() {
    if (!capsule) capsule = component<engine::CapsuleCollider>();
    if (!body) body = component<engine::Rigidbody>();
    if (engine::Rigidbody* rb = body.get()) rb->setFreezeRotation(true);
    if (engine::CapsuleCollider* c = capsule.get()) {
        c->setHeight(standHeight);
        c->setCenter({0, 0, 0});
    }
    eyeHeight = standEyeHeight;
}

Vec3 FPSRigidBodyWalker::EyePosition() const { return transform().position() + Vec3(0, eyeHeight, 0); }

void FPSRigidBodyWalker::onTick() {
    FPSPlayer* player = component<FPSPlayer>();
    InputControl* in = component<InputControl>();
    if (in) in->Refresh();  // this frame's input, whichever of us ticks first
    const float dt = world().clock().deltaTime;
    const bool alive = player && !player->isDead;
    if (in && alive && !player->restarting) {
        // A held key and a pushed analog stick are added together in InputControl, so the sum can
        // reach 2.
        inputX = engine::math::clamp(in->moveX, -1.f, 1.f);
        inputY = engine::math::clamp(in->moveY, -1.f, 1.f);
        if (in->jumpPress) jumpLatch_ = true;
        // Sprint: asked for by the input (or set by the mission code), dropped by the walker;
        // letting go of the sprint input ends it.
        if (in->sprintHold && inputY > 0.1f && !cancelSprint) sprintActive = true;
        // Only the release of the sprint input ends a sprint, so one started by other code
        // survives while the input was never held. cancelSprint stays set until the input is let
        // go, which keeps a held key from restarting the sprint.
        if (!in->sprintHold) {
            if (sprintHeld_) sprintActive = false;
            cancelSprint = false;
        }
        sprintHeld_ = in->sprintHold;
        bool wantCrouch = in->crouchHold || in->crouchToggled;
        // Under a low ceiling the mismatch remains and the head room test is repeated each frame,
        // so the player rises once there is space.
        if (wantCrouch != crouched) {
            if (wantCrouch) setCrouch(true);
            else if (headRoom()) setCrouch(false);
        }
        float lean = 0;
        if (in->leanLeftHold && !in->leanRightHold) lean = -1;
        if (in->leanRightHold && !in->leanLeftHold) lean = 1;
        if (sprintActive || !grounded) lean = 0;
        leanAmt = engine::math::moveTowards(leanAmt, lean, 4 * dt);
    } else {
        // Also taken when there is no input or no player component. Dropping the latched jump
        // keeps it from firing after control returns.
        inputX = inputY = 0;
        jumpLatch_ = false;
        leanAmt = engine::math::moveTowards(leanAmt, 0, 4 * dt);
    }
    if (cancelSprint || inputY <= 0.1f || crouched || (player && player->zoomed)) sprintActive = false;
    leanPos = leanAmt * leanDistance;

    float wantedEye = crouched ? crouchEyeHeight : standEyeHeight;
    eyeHeight = engine::math::moveTowards(eyeHeight, wantedEye, 3 * dt);
    if (engine::GameObject* lean = leanObj.get()) {
        // The local position is only meaningful relative to this body, so a lean object parented
        // elsewhere is left alone.
        if (lean->transform().parent() == &transform())
            lean->transform().setLocalPosition({leanPos, eyeHeight, 0});
    }
}

void FPSRigidBodyWalker::setCrouch(bool on) {
    crouched = on;
    engine::CapsuleCollider* c = capsule.get();
    if (!c) return;
    float h = on ? crouchHeight : standHeight;
    // Keep the feet where they are: the capsule shrinks from the top.
    c->setHeight(h);
    // Example: crouching from 1.9 to 1.1 moves the centre to -0.4, and the bottom stays at -0.4 -
    // 0.55 = -0.95, as when standing.
    c->setCenter({0, -(standHeight - h) * 0.5f, 0});
}

bool FPSRigidBodyWalker::headRoom() const {
    engine::CapsuleCollider* c = capsule.get();
    if (!c) return true;
    float r = c->radius() * 0.9f;
    Vec3 from = transform().position() + c->center();
    // Example: crouched with radius 0.4, r is 0.36 and dist is 0.95 + 0.4 - 0.36 = 0.99, so the
    // sphere's top ends at 0.95, the standing top.
    float dist = standHeight * 0.5f - c->center().y - r;  // up to the standing capsule's top
    return !engine::Physics::sphereCast(from, r, engine::math::kUp, nullptr, std::max(dist, 0.05f), groundMask,
                                        engine::QueryTriggers::Ignore);
}

bool FPSRigidBodyWalker::probeGround(float& groundY) {
    engine::CapsuleCollider* c = capsule.get();
    float radius = c ? c->radius() : 0.4f;
    float height = c ? std::max(c->height(), 2 * radius) : standHeight;
    Vec3 centre = transform().position() + (c ? c->center() : Vec3(0.f));
    // Slimmer than the capsule, so walls it touches are not taken for ground. With height 1.9 and
    // radius 0.4, r is 0.36 and the reach 0.71, which ends 0.12 below the feet.
    float r = radius * 0.9f;
    // From the capsule's middle down to a little below its bottom.
    float reach = height * 0.5f - r + 0.12f;
    engine::RaycastHit hit;
    if (!engine::Physics::sphereCast(centre, r, -engine::math::kUp, &hit, reach, groundMask,
                                     engine::QueryTriggers::Ignore))
        return false;
    // A normal with y of 0.55 belongs to a slope of about 57 degrees.
    if (hit.normal.y < 0.55f) return false;  // too steep to stand on
    groundY = hit.point.y;
    return true;
}

void FPSRigidBodyWalker::onFixedTick() { StepBody(world().clock().fixedDeltaTime); }

void FPSRigidBodyWalker::StepBody(float dt) {
    engine::Rigidbody* rb = body.get();
    // A kinematic body is not driven, and grounded, moving and the fall values keep their last
    // state.
    if (!rb || rb->isKinematic()) return;
    const float t = float(world().clock().time);

    float groundY = 0;
    // Ground is ignored for 0.2 s after a jump. At 5.2 m/s a 0.02 s step rises only about 0.1 m,
    // still within the probe's reach, so the jump would count as landed at once.
    grounded = probeGround(groundY) && !(jumping && t - jumpTime_ < 0.2f);

    // Facing: the look object's yaw.
    if (engine::Transform* look = lookTransform.get()) {
        Vec3 f = look->forward();
        f.y = 0;
        // Looking straight up or down leaves no horizontal direction to normalize, so the last
        // facing is kept.
        if (glm::dot(f, f) > 1e-6f) transform().setRotation(engine::math::lookRotation(engine::math::normalize(f)));
    }

    // Falls: distance below the highest point since leaving the ground.
    const float y = transform().position().y;
    if (!grounded) {
        // The first airborne step restarts the measurement; the next line then raises it to the
        // top of a jump.
        if (wasGrounded_) fallStartY_ = y;
        fallStartY_ = std::max(fallStartY_, y);
        fallingDistance = fallStartY_ - y;
    } else {
        // fallingDistance still holds the last airborne step's value here, so it must be cleared
        // after this block. Example: a fall of 8 m costs (8 - 6) * 12 = 24 hit points.
        if (!wasGrounded_) {
            if (fallingDistance > 1.25f) dropTime = t;
            if (fallingDistance > fallDamageThreshold)
                if (FPSPlayer* p = component<FPSPlayer>())
                    p->ApplyDamage((fallingDistance - fallDamageThreshold) * fallDamageMultiplier);
            jumping = false;
        }
        fallingDistance = 0;
    }
    wasGrounded_ = grounded;

    // Wanted horizontal velocity.
    Vec3 fwd = transform().forward();
    fwd.y = 0;
    fwd = engine::math::normalize(fwd);
    Vec3 right = glm::cross(engine::math::kUp, fwd);
    Vec3 wish = right * inputX + fwd * inputY;
    float len = glm::length(wish);
    // Diagonal input is no faster than straight input, while a half-pushed stick keeps its lower
    // speed.
    if (len > 1) wish /= len;
    float speed = crouched ? crouchSpeed : (sprintActive ? sprintSpeed : walkSpeed);
    if (FPSPlayer* p = component<FPSPlayer>(); p && p->zoomed) speed *= zoomSpeedFactor;
    Vec3 v = rb->velocity();
    Vec3 horiz(v.x, 0, v.z);
    Vec3 target = wish * speed;
    // With a 0.02 s step the speed changes by at most 0.8 m/s on the ground and 0.16 in the air.
    horiz = engine::math::moveTowards(horiz, target, (grounded ? acceleration : airAcceleration) * dt);
    float vy = v.y;
    if (grounded && vy < 0) vy = std::max(vy, -2.f);  // stay on slopes and steps without bouncing
    // The press is used up even when no jump is possible, so one made in the air does not fire on
    // landing.
    if (jumpLatch_) {
        if (grounded && !crouched) {
            vy = jumpSpeed;
            jumping = true;
            jumpTime_ = t;
            grounded = false;
        }
        jumpLatch_ = false;
    }
    rb->setVelocity({horiz.x, vy, horiz.z});
    // Needs both input and speed, so sliding to a stop does not count as moving.
    moving = len > 0.05f && glm::length(horiz) > 0.2f;
}

// Makes the members reachable by name through the type registry; the private latches and fall
// bookkeeping are left out.
void registerWalkerTypes() {
    using W = FPSRigidBodyWalker;
    engine::TypeRegistry::instance()
        .add<FPSRigidBodyWalker>("FPSRigidBodyWalker")
        .state("crouched", &W::crouched)
        .state("prone", &W::prone)
        .state("inputX", &W::inputX)
        .state("inputY", &W::inputY)
        .state("sprintActive", &W::sprintActive)
        .state("cancelSprint", &W::cancelSprint)
        .field("capsule", &W::capsule)
        .state("holdingBreath", &W::holdingBreath)
        .state("drowning", &W::drowning)
        .state("hideWeapon", &W::hideWeapon)
        .field("leanObj", &W::leanObj)
        .field("leanCol", &W::leanCol)
        .state("leanAmt", &W::leanAmt)
        .state("leanPos", &W::leanPos)
        .state("dropTime", &W::dropTime)
        .state("moving", &W::moving)
        .state("jumping", &W::jumping)
        .state("fallingDistance", &W::fallingDistance)
        .field("mainObj", &W::mainObj)
        .field("visibleBody", &W::visibleBody)
        .field("walkSpeed", &W::walkSpeed)
        .field("sprintSpeed", &W::sprintSpeed)
        .field("crouchSpeed", &W::crouchSpeed)
        .field("zoomSpeedFactor", &W::zoomSpeedFactor)
        .field("acceleration", &W::acceleration)
        .field("airAcceleration", &W::airAcceleration)
        .field("jumpSpeed", &W::jumpSpeed)
        .field("standHeight", &W::standHeight)
        .field("crouchHeight", &W::crouchHeight)
        .field("standEyeHeight", &W::standEyeHeight)
        .field("crouchEyeHeight", &W::crouchEyeHeight)
        .field("leanDistance", &W::leanDistance)
        .field("fallDamageThreshold", &W::fallDamageThreshold)
        .field("fallDamageMultiplier", &W::fallDamageMultiplier)
        .field("groundMask", &W::groundMask)
        .state("grounded", &W::grounded)
        .state("eyeHeight", &W::eyeHeight)
        .field("body", &W::body)
        .field("lookTransform", &W::lookTransform);
}

}  // namespace game
