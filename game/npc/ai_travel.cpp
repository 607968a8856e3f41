// Watch, patrol and commanded travel: the routines that drive an NPC that is not fighting,
// and the player's uses and move orders.
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/npc/ai.h"
#include "game/npc/npc_registry.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/scenery/waypoint_group.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kTick = 0.3f;  // seconds between two decisions
}

// Starts or redirects a walk at speedAmt, which the caller must set beforehand. It is refused
// during a shot cycle, so orders are repeated on each tick until they take hold. SetSpeed() comes
// last because it reads the agent's path state.
void AI::TravelToPoint(const Vec3& position) {
    if (!attackFinished) return;
    engine::NavMeshAgent* a = agent.get();
    if (!a) return;
    // A new destination is planned during the frame: until then the agent follows no path, but
    // one that was moving along a path still counts as moving (see SetSpeed).
    replanning_ = a->hasPath();
    a->setDestination(position);
    a->setIsStopped(false);
    a->speed = speedAmt;
    SetSpeed(speedAmt);
}

// Walks the group to and fro: three points are visited as 0, 1, 2, 1, 0, 1. The direction is kept
// in countBackwards between calls. Patrol() deals with a group of one point before calling, as
// that would ask for index -1 here.
engine::Transform* AI::PickNextWaypoint(engine::Transform*, int n) {
    WaypointGroup* group = route.waypointGroup.get();
    if (!group) return nullptr;
    const int count = int(group->wayPoints.size());
    if (countBackwards) {
        if (n != 0) return group->At(n - 1);
        countBackwards = false;
        return group->At(1);
    }
    if (n < count - 1) return group->At(n + 1);
    countBackwards = true;
    return group->At(n - 1);
}

// Moves nothing itself. It makes the point the NPC's new home, and StandWatch() or Patrol() sets
// off on a later pass. A turn in progress ends at its next check.
void AI::GoToPosition(const Vec3& position, bool runToPos) {
    orderedMove = runToPos;
    cancelRotate = true;
    startPosition = position;
}

// A hit widens the range for 6 s, so that an NPC shot from afar can answer: 30 becomes 180.
void AI::RefreshRange() { attackRangeAmt = Now() < attackedTime + 6 ? combat.attackRange * 6 : combat.attackRange; }

// Called on every pass because the player may not be there yet on the first ones; collisionState
// ends the work once it has been done.
void AI::IgnorePlayerCollision() {
    engine::GameObject* player = playerObj.get();
    FPSRigidBodyWalker* walker = FPSWalker.get();
    engine::CapsuleCollider* cap = walker ? walker->capsule.get() : nullptr;
    if (!player || !player->activeInHierarchy() || collisionState || !cap) return;
    for (const auto& h : colliders)
        if (engine::Collider* c = h.get()) engine::Physics::ignoreCollision(*c, *cap, true);
    collisionState = true;
}

// Tells whether an engagement should start. The registry is asked last and the answer is still
// false, so whatever it sets on this NPC is judged by CanSeeTarget() on the next pass.
bool AI::LookForTarget() {
    if (role.nonCombatant) return false;
    CanSeeTarget();
    if ((target && targetVisible) || heardPlayer || heardTarget) return true;
    if (NPCRegistry* reg = NPCRegistryComponent.get())
        reg->FindClosestTarget(&gameObject(), this, transform().position(), attackRangeAmt, role.factionNum);
    return false;
}

void AI::Halt() {
    speedAmt = 0;
    if (engine::NavMeshAgent* a = agent.get()) a->setIsStopped(true);
    SetSpeed(0);
    IdlePose(false);
}

// With a pickNextDestDist of 2.5, the NPC halts within 2.5 of the player, runs beyond 5 and may
// walk in between. It drops to a walk no sooner than 2 s after it last ran, which keeps it from
// switching gait back and forth around 5.
void AI::FollowPlayer() {
    engine::Transform* player = playerTransform.get();
    if (!player) return;
    const float d = engine::math::distance(player->position(), transform().position());
    if (d <= movement.pickNextDestDist) {
        Halt();
        return;
    }
    if (d > 2 * movement.pickNextDestDist) {
        speedAmt = movement.runSpeed;
        lastRunTime = Now();
    } else if (Now() > lastRunTime + 2) {
        speedAmt = movement.walkSpeed;
    }
    TravelToPoint(player->position());
}

// Guards startPosition: looks for a target, fights if there is one, and otherwise walks home,
// follows the player or stands.
engine::Routine AI::StandWatch() {
    for (;;) {
        if (role.huntPlayer) {
            SpawnNPC();
            co_return;
        }
        RefreshRange();
        IgnorePlayerCollision();
        if (LookForTarget()) {
            attackRoutine_ = startRoutine(AttackTarget());
            // Awaited, so the NPC gets no orders from here while it fights.
            co_await attackRoutine_;
        }
        if (attackTime < Now()) {
            engine::Transform* player = playerTransform.get();
            const float fromHome = engine::math::distance(startPosition, transform().position());
            // A move order takes precedence over following. The NPC runs to an ordered point but
            // walks back to its ordinary post.
            if ((!route.followPlayer || orderedMove) && fromHome > movement.pickNextDestDist) {
                speedAmt = orderedMove ? movement.runSpeed : movement.walkSpeed;
                TravelToPoint(startPosition);
            } else if (route.followPlayer && !orderedMove && player &&
                       engine::math::distance(player->position(), transform().position()) > movement.pickNextDestDist) {
                FollowPlayer();
            } else {
                Halt();
            }
        }
        co_await engine::waitSeconds(kTick);
    }
}

// Walks the waypoints until a move order is fulfilled, the route ends or the waypoints are
// missing, and then hands over to StandWatch(). Each hand-over is followed by co_return, so two
// behaviours do not steer the NPC at once.
engine::Routine AI::Patrol() {
    for (;;) {
        if (role.huntPlayer) {
            SpawnNPC();
            co_return;
        }
        WaypointGroup* group = route.waypointGroup.get();
        engine::Transform* wp = curWayPoint.get();
        if (!wp || !group) {
            StartBehaviour(StandWatch());
            co_return;
        }
        patrolPoint_ = wp->position();
        patrolDistance_ = engine::math::distance(patrolPoint_, transform().position());
        patrolIndex_ = group->IndexOf(wp);
        const int count = int(group->wayPoints.size());
        if (route.patrolOnce && patrolIndex_ == count - 1) {
            if (patrolDistance_ < movement.pickNextDestDist) {
                speedAmt = 0;
                // The last point becomes home. Otherwise StandWatch() would send the NPC back to
                // its earlier startPosition.
                startPosition = patrolPoint_;
                StartBehaviour(StandWatch());
                co_return;
            }
        } else if (patrolDistance_ < movement.pickNextDestDist) {
            if (count == 1) {
                speedAmt = 0;
                startPosition = patrolPoint_;
                StartBehaviour(StandWatch());
                co_return;
            }
            // The next point is stored, but patrolPoint_ still holds the one just reached; the NPC
            // heads for the new one on the next pass.
            curWayPoint = PickNextWaypoint(wp, patrolIndex_);
            if (spawned) route.walkOnPatrol = true;
        }
        RefreshRange();
        IgnorePlayerCollision();
        bool engaged = false;
        if (LookForTarget()) {
            attackRoutine_ = startRoutine(AttackTarget());
            co_await attackRoutine_;
            // The fight may have gone on for long and patrolDistance_ is stale by now, so travel
            // resumes on the next pass with fresh values.
            engaged = true;
        }
        if (!engaged && attackTime < Now()) {
            if (orderedMove && !route.followPlayer) {
                if (engine::math::distance(transform().position(), startPosition) > movement.pickNextDestDist) {
                    speedAmt = movement.runSpeed;
                    TravelToPoint(startPosition);
                } else {
                    // The order has been carried out. The NPC now keeps watch here, as
                    // startPosition is already this point, and does not go back to its route.
                    Halt();
                    StartBehaviour(StandWatch());
                    co_return;
                }
            } else if (!orderedMove && route.followPlayer) {
                FollowPlayer();
            } else {
                speedAmt = route.walkOnPatrol ? movement.walkSpeed : movement.runSpeed;
                TravelToPoint(patrolPoint_);
            }
        }
        co_await engine::waitSeconds(kTick);
    }
}

// The pitch varies slightly, so repeated lines do not sound identical.
void AI::PlayReply(const std::shared_ptr<engine::AudioClip>& clip, float spatialBlend) {
    engine::AudioSource* voice = vocalFx.get();
    if (!voice || !clip) return;
    voice->pitch = engine::Random::range(0.94f, 1.f);
    voice->spatialBlend = spatialBlend;
    voice->playOneShot(clip, 1);
}

bool AI::Use() {
    if (role.factionNum != Faction::Friendly || !route.followOnUse || !enabled()) return false;
    CommandNPC();
    return true;
}

// Switches between following and staying, and counts quick repeated uses towards a joke. It checks
// faction and setting itself, since it can also be called without Use().
void AI::CommandNPC() {
    if (role.factionNum != Faction::Friendly || !route.followOnUse) return;
    const float now = Now();
    if (now > commandedTime + 0.5f) {
        orderedMove = false;
        // Clears a cancel left over from GoToPosition(), which would end the turn started below at
        // its first check.
        cancelRotate = false;
        commandedTime = now;
        if (attackFinished && !turning)
            if (engine::Transform* player = playerTransform.get()) StartRotateTowards(player->position(), 10, 2, false);
        // jokePlaying is the time the joke began, so replies stay silent until the clip has run
        // its length.
        const bool jokeDone = !voice.jokeFx || jokePlaying + voice.jokeFx->length() < now;
        auto reply = [&](const std::shared_ptr<engine::AudioClip>& a, const std::shared_ptr<engine::AudioClip>& b) {
            if ((!a && !b) || !jokeDone) return;
            PlayReply(engine::Random::value() > 0.5f ? a : b, 1);
        };
        if (route.followPlayer) {
            reply(voice.stayFx1, voice.stayFx2);
            // The present spot becomes home, otherwise StandWatch() would walk the NPC back to its
            // old one.
            startPosition = transform().position();
            route.followPlayer = false;
        } else {
            reply(voice.followFx1, voice.followFx2);
            route.followPlayer = true;
        }
    }
    if (voice.jokeFx) {
        // This part lies outside the half-second lock above, because it counts just those fast
        // uses. With a jokeActivate of 3, the fourth use plays the joke if each came within 0.5 s
        // of the one before. A slower use sets the count back to 0 and is not counted itself.
        if (jokeCount == 0) talkedTime = now;
        if (now < talkedTime + 0.5f) {
            talkedTime = now;
            ++jokeCount;
            if (jokeCount > voice.jokeActivate) {
                PlayReply(voice.jokeFx2 ? (engine::Random::value() > 0.5f ? voice.jokeFx : voice.jokeFx2) : voice.jokeFx, 1);
                jokePlaying = now;
                jokeCount = 0;
            }
        } else {
            jokeCount = 0;
        }
    }
}

}  // namespace game
