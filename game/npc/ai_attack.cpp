// Attack: the engagement routine, the shot cycle, turning and the model yaw.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/npc/ai.h"
#include "game/npc/npc_attack.h"

namespace game {

using engine::Vec3;

namespace {
// Seconds between two passes of the engagement loop below.
constexpr float kTick = 0.3f;

// Draws one clip at random and returns a reference into the list, so nothing is copied. The
// callers test for an empty list first, because there would be no valid index to draw. An entry
// can still be a null pointer.
template <class Clips>
const std::shared_ptr<engine::AudioClip>& pick(const Clips& clips) {
    return clips[size_t(engine::Random::range(0, int(clips.size())))];
}
}  // namespace

// Brakes the agent and leaves its destination alone; TravelToPoint() releases the brake again.
void AI::StopAgent() {
    if (engine::NavMeshAgent* a = agent.get()) a->setIsStopped(true);
}

// Replaces a turn in progress, so that two routines never set the rotation in the same frame. The
// flag is cleared by hand because a routine stopped midway does not reach its own last lines.
void AI::StartRotateTowards(const Vec3& position, float rotationSpeed, float turnTimer, bool attacking) {
    stopRoutine(rotateRoutine_);
    turning = false;
    rotateRoutine_ = startRoutine(RotateTowards(position, rotationSpeed, turnTimer, attacking));
}

// Runs one engagement from start to end. StandWatch() and Patrol() await it, so each co_return
// here hands the NPC back to them. A pass checks the target, speaks, checks the distance, looks,
// and then moves, shoots or searches.
engine::Routine AI::AttackTarget() {
    for (;;) {
        // Not in the first second after the scene loaded.
        if (world().clock().timeSinceLevelLoad < 1) co_await engine::waitSeconds(1);
        const float now = Now();

        // A lost target.
        if (!target || (TargetAIComponent.id() && !TargetNpcValid() && !role.huntPlayer)) {
            // The NPC part of the test is skipped while TargetAIComponent is empty, as it is after
            // Alert() picks the player. The hearing flags must go too, otherwise LookForTarget()
            // would start the next engagement at once without a target.
            timeout = 0;
            heardPlayer = heardTarget = damaged = false;
            TargetAIComponent.reset();
            co_return;
        }

        // A taunt now and then, and the alert cry of a new engagement.
        engine::AudioSource* mouth = vocalFx.get();
        if (now > lastTauntTime + voice.tauntDelay) {
            const float roll = engine::Random::value();
            // Taunts wait until the alert cry has been given, unless there is none to give. A
            // failed roll leaves lastTauntTime alone, so the roll repeats on the next pass: with a
            // chance of 0.2 and passes 0.3 s apart, a taunt comes about 1.5 s after the delay has
            // run out.
            if (roll < voice.tauntChance && (alertTaunt || voice.alertSnds.empty()) && !voice.tauntSnds.empty() && mouth) {
                mouth->volume = voice.tauntVol;
                mouth->pitch = engine::Random::range(0.94f, 1.f);
                mouth->spatialBlend = 1;
                mouth->playOneShot(pick(voice.tauntSnds), 1);
                lastTauntTime = now;
            }
        }
        if (!alertTaunt && !voice.alertSnds.empty() && mouth) {
            mouth->volume = voice.alertVol;
            mouth->pitch = engine::Random::range(0.94f, 1.f);
            mouth->spatialBlend = 0;
            mouth->playOneShot(pick(voice.alertSnds), 1);
            lastTauntTime = now;
            // Stays set until a search times out further down, so the cry is not repeated while
            // the NPC keeps finding its target.
            alertTaunt = true;
        }

        // Distance and movement before looking.
        const float distance = engine::math::distance(transform().position(), target->position());
        // A hunter has its target set again on each pass and skips the range check below, so
        // distance does not end its engagement.
        if (role.huntPlayer) {
            target = playerTransform;
            speedAmt = movement.runSpeed;
            if (engine::Transform* p = playerTransform.get()) TravelToPoint(p->position());
        } else {
            if (heardPlayer && (TargetIsPlayer() || TargetIsLeanObject())) {
                speedAmt = movement.runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                speedAmt = movement.runSpeed;
                SearchTarget();
            }
            // This loop does not call RefreshRange(), so the range found by the caller holds for
            // the engagement. One that starts within 6 s of a hit keeps the sixfold range.
            if (distance > attackRangeAmt) {
                speedAmt = movement.walkSpeed;
                target.reset();
                co_return;
            }
        }
        engine::Transform* tgt = target.get();
        if (!tgt) co_return;  // a hunt without a player

        // Where to look, then look.
        engine::Transform* lean = LeanTransform();
        lastVisibleTargetPosition =
            pursueTarget && lean ? lean->position() : tgt->position() + tgt->up() * targetEyeHeight;
        // Leaves its answer in targetVisible and may also replace or clear target, which is why
        // target is tested again below.
        CanSeeTarget();

        if (target && targetVisible) {
            // Seen: close in, or stand, turn and shoot.
            timeout = now + 6;
            if (distance > combat.shootRange) {
                if (!role.huntPlayer) SearchTarget();
            } else {
                // A running turn is left to finish; it follows the target by itself and lasts 2 s
                // at most.
                if (!turning) StartRotateTowards(lastVisibleTargetPosition, 20, 2, true);
                speedAmt = 0;
                SetSpeed(0);
                if (engine::NavMeshAgent* a = agent.get()) a->speed = 0;
            }
            speedAmt = movement.runSpeed;
            // Height is taken out, so a target on a roof straight ahead gives an angle of 0 and
            // can be shot at.
            Vec3 flat = lastVisibleTargetPosition - EyePoint();
            flat.y = 0;
            const float angle = engine::math::angle(flat, transform().forward());
            if (distance < combat.shootRange && angle < combat.shootAngle) {
                if (attackFinished) {
                    shootRoutine_ = startRoutine(Shoot());
                    // The loop rests until the shot and its recovery are over, so no look or move
                    // decision is made in between.
                    co_await shootRoutine_;
                } else {
                    speedAmt = 0;
                    SetSpeed(0);
                    StopAgent();
                }
            }
        } else if (!role.huntPlayer && attackFinished) {
            // Not seen: search until the timeout, then give up.
            if (timeout <= now) {
                // Clearing alertTaunt lets the next engagement open with the cry again.
                heardPlayer = heardTarget = alertTaunt = false;
                speedAmt = 0;
                SetSpeed(0);
                StopAgent();
                target.reset();
                co_return;
            }
            speedAmt = movement.runSpeed;
            SetSpeed(movement.runSpeed);
            SearchTarget();
        }
        co_await engine::waitSeconds(kTick);
    }
}

// One shot with its recovery. While attackFinished is false, TravelToPoint() and SearchTarget()
// return at once, which keeps the NPC on its spot for the whole cycle.
engine::Routine AI::Shoot() {
    attackFinished = false;
    if (body.useMecanim) {
        SetAnimBool("Idle", false);
        SetAnimBool("Walk", false);
        SetAnimBool("Run", false);
        SetAnimBool("Attacking", true);
    } else {
        CrossFade(body.shootAnim, 0.3f);
    }
    speedAmt = 0;
    SetSpeed(0);
    StopAgent();
    co_await engine::waitSeconds(combat.delayShootTime);

    // An NPC without a weapon goes through the motions and fires nothing.
    if (NPCAttack* weapon = NPCAttackComponent.get()) weapon->Fire();
    // The condition reads the voice settings; inside the inner if, the same name means the audio
    // source.
    if (voice.cancelAttackTaunt)
        if (engine::AudioSource* voice = vocalFx.get()) voice->stop();
    // Lies 2 s ahead on purpose. Until then the calling routines give no travel orders, SetSpeed()
    // holds back the idle pose, and an NPC that targets this one can hear it through a wall.
    attackTime = Now() + 2;

    // With a delayShootTime of 0.5 and a shotDuration of 1, the mecanim recovery lasts between 1.5
    // and 2.25 s, counted from the shot. The legacy branch adds the length of the clip and takes
    // its spread from randShotDelay.
    float recovery = 0;
    if (body.useMecanim)
        recovery = combat.delayShootTime + engine::Random::range(combat.shotDuration, combat.shotDuration + 0.75f);
    else
        recovery = (body.shootAnim ? body.shootAnim->length : 0.f) + combat.delayShootTime +
                   engine::Random::range(combat.shotDuration, combat.shotDuration + combat.randShotDelay);
    co_await engine::waitSeconds(recovery);

    attackFinished = true;
    if (body.useMecanim) SetAnimBool("Attacking", false);
}

// Turns the NPC about the vertical axis until turnTimer runs out, cancelRotate is set, or no
// horizontal direction is left.
engine::Routine AI::RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    const float start = Now();
    SetSpeed(0);
    StopAgent();
    while (Now() < start + turnTimer && !cancelRotate) {
        turning = true;
        engine::Transform* tgt = target.get();
        if (pursueTarget) {
            if (engine::Transform* lean = LeanTransform()) position = lean->position();
        } else if (tgt && attacking && (TargetIsPlayer() || TargetNpcValid())) {
            // An attacking turn reads the target's place anew each frame and so follows it; other
            // turns keep to the point they were given.
            lastVisibleTargetPosition = tgt->position() + tgt->up() * targetEyeHeight;
        } else {
            lastVisibleTargetPosition = position;
        }
        Vec3 dir = lastVisibleTargetPosition - transform().position();
        dir.y = 0;
        // Only a point straight above or below ends the turn (a target exactly along a world
        // axis must still be turned to).
        if (dir.x == 0 && dir.z == 0) break;
        const engine::Quat wanted = engine::math::lookRotation(dir);
        // Covers a share of the remaining angle each frame: speed 20 at 0.016 s gives 0.32, so the
        // turn starts fast and eases out.
        const engine::Quat q =
            engine::math::slerp(transform().rotation(), wanted, rotationSpeed * world().clock().deltaTime);
        const Vec3 e = engine::math::eulerAngles(q);
        // Keeps the yaw alone, so the NPC stays upright whatever the interpolation yields.
        transform().setRotation(engine::math::euler(0, e.y, 0));
        co_await engine::nextFrame();
    }
    cancelRotate = false;
    turning = false;
}

// Turns the model inside the NPC between its idle and moving yaw. A positive stepInterval, set by
// SetSpeed(), marks movement. At 180 degrees per second a difference of 45 degrees takes 0.25 s.
engine::Routine AI::UpdateModelYaw() {
    for (;;) {
        if (engine::Transform* model = body.objectWithAnims.get()) {
            const float wanted = stepInterval > 0 ? body.movingYaw : body.idleYaw;
            yawAmt = engine::math::moveTowards(yawAmt, wanted, 180 * world().clock().deltaTime);
            model->setLocalRotation(engine::math::euler(0, yawAmt, 0));
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game
