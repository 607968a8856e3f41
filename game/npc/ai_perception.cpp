// Perception: what the NPC sees and hears of its target, once per 0.3 s tick of the routine
// that calls it.
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/npc/ai.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::Vec3;

namespace {
// Accepts null on either side and then answers false, so a hit without a transform counts neither
// as the target nor as the NPC itself.
bool below(const engine::Transform* t, const engine::Transform* root) { return t && root && t->isChildOf(*root); }
}  // namespace

// The sight casts ask for triggers because the player's leaning head may be one. All other
// triggers are removed here, or they would block the view like walls.
void AI::DropTriggerHits(std::vector<engine::RaycastHit>& hits) {
    std::erase_if(hits, [](const engine::RaycastHit& h) {
        return h.collider && h.collider->isTrigger() && !isLayer(h.collider->gameObject().layer(), Layer::PlayerLean);
    });
}

// Works in a fixed order: drop a target that is gone, listen for the player and choose between its
// body and its leaning head, then test range and line of sight. The results are left in target,
// targetVisible, sightBlocked, heardPlayer and heardTarget, which the callers read afterwards.
void AI::CanSeeTarget() {
    const float now = Now();
    // Grace period after spawning.
    if (now < spawnTime + 1) return;

    // A target that is gone: an NPC switched off or dead, or an object switched off.
    AI* targetAI = TargetAIComponent.get();
    engine::Transform* tgt = target.get();
    const bool npcLost = TargetAIComponent && (!targetAI || !targetAI->enabled() || targetAI->IsDead());
    if (npcLost || (tgt && !tgt->gameObject().activeInHierarchy())) {
        // Both handles are cleared together, so that no later test pairs an old NPC with a new
        // target.
        target.reset();
        TargetAIComponent.reset();
        targetVisible = false;
        heardTarget = false;
        return;
    }

    // The player: hearing shots, hunting, peeking.
    FPSRigidBodyWalker* walker = FPSWalker.get();
    engine::Transform* player = playerTransform.get();
    engine::Transform* lean = LeanTransform();
    // A friendly NPC passes over the player here until the player has attacked it.
    if ((role.factionNum != Faction::Friendly || playerAttacked) && walker && walker->capsule && player) {
        const float bodyHeight = PlayerEyeHeight();
        const Vec3 body = player->position() + upVec * bodyHeight;
        const float d = engine::math::distance(EyePoint(), body);
        // A noise from the player does not draw the NPC away from a fight with another NPC.
        const bool targetIsPlayerSide = !target || target.get() == player || (lean && target.get() == lean);

        if (!heardPlayer && !role.huntPlayer && now > walker->dropTime + 2.5f && d < combat.listenRange && targetIsPlayerSide) {
            if (!PlayerWeaponsComponent) TakePlayerReferences();  // the camera names the weapons on its first frame
            PlayerWeapons* pw = PlayerWeaponsComponent.get();
            if (WeaponBehavior* w = pw ? pw->CurrentWeaponBehaviorComponent.get() : nullptr) {
                WeaponBehaviorComponent = w;
                // A loud shot can be heard for 2 s: one started at 10.0 is noticed by a look at
                // 11.9 but not at 12.0. Looks are spaced out, so the window must be longer than
                // the gap between them.
                if (now < w->shootStartTime + 2 && !w->silentShots) {
                    if (lean && target.get() == lean) {
                        // The lean object is itself the point to aim at, so nothing is added to
                        // its height.
                        targetEyeHeight = 0;
                        pursueTarget = true;
                    } else {
                        targetEyeHeight = bodyHeight;
                        target = player;
                    }
                    timeout = now + 6;
                    // The early return skips the sight test and leaves targetVisible as it was.
                    // LookForTarget() accepts heardPlayer alone, so an engagement can start on
                    // sound.
                    heardPlayer = true;
                    return;
                }
            }
        }
        if (role.huntPlayer) {
            targetEyeHeight = bodyHeight;
            target = player;
        }
        if (d < attackRangeAmt && lean) {
            const float leanAmt = std::fabs(walker->leanAmt);
            // Aims at the head peeking round a corner, provided the NPC was hit within 6 s or has
            // heard the player. With a lean of 0.3 at 8 m the head becomes the target; at 1.5 m
            // the block below goes back to the body.
            if (d > 2 && leanAmt > 0.1f && target.get() == player && (now < attackedTime + 6 || heardPlayer)) {
                targetEyeHeight = 0;
                target = lean;
            }
            if ((d < 2 || leanAmt < 0.1f) && target.get() == lean) {
                targetEyeHeight = bodyHeight;
                target = player;
            }
        }
    }

    // Only the player, its peeking head or a live NPC is worth looking at.
    tgt = target.get();
    const bool isPlayer = tgt && tgt == player;
    const bool isLean = tgt && lean && tgt == lean;
    if (!isPlayer && !isLean && !TargetNpcValid()) {
        targetVisible = false;
        return;
    }

    // Geometry and range.
    const Vec3 eye = EyePoint();
    targetPos = tgt->position() + tgt->up() * targetEyeHeight;
    targetDistance = engine::math::distance(eye, targetPos);
    targetDirection = engine::math::normalize(targetPos - eye);
    if (targetDistance > attackRangeAmt) {
        // Too far away counts as blocked, and no cast is spent on it.
        sightBlocked = true;
        targetVisible = false;
        return;
    }

    // One cast over the exact distance, all hits (nearest first).
    const float agentRadius = agent ? agent->radius : 0.5f;
    std::vector<engine::RaycastHit> found;
    // The thickness depends on the target. With an agent radius of 0.5 the player's body is tested
    // with a sphere of 0.175 m, the leaning head with one of 0.05 m, which fits past a corner, and
    // an NPC with a plain ray.
    if (isPlayer)
        found = engine::Physics::sphereCastAll(eye, 0.35f * agentRadius, targetDirection, targetDistance, searchMask,
                                               engine::QueryTriggers::Collide);
    else if (isLean)
        found = engine::Physics::sphereCastAll(eye, 0.1f * agentRadius, targetDirection, targetDistance, searchMask,
                                               engine::QueryTriggers::Collide);
    else
        found = engine::Physics::raycastAll(eye, targetDirection, targetDistance, searchMask,
                                            engine::QueryTriggers::Collide);
    ++sightCasts;
    DropTriggerHits(found);
    // Keeps a copy of the filtered list in the same order, since the loop below uses one index for
    // both. Filtering must therefore come first.
    hits.clear();
    for (const engine::RaycastHit& h : found) hits.push_back({h.point, h.normal, h.distance, h.collider});
    sightBlocked = false;

    // The blind back of an NPC that has no reason to look round.
    if (!role.huntPlayer && timeout < now && now > attackedTime + 6 && isPlayer && !heardPlayer && !walker->sprintActive) {
        // The limit of -0.45 is about 117 degrees off the forward direction, so the blind zone
        // behind the NPC is some 126 degrees wide. ApplyDamage() reads playerIsBehind to recognise
        // a backstab.
        if (glm::dot(targetDirection, transform().forward()) < -0.45f) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            return;
        }
    }

    // The first hit that is not our own decides.
    playerIsBehind = false;
    // Runs from near to far. With hits on the NPC's own arm, a wall and then the player, the arm
    // is skipped and the wall blocks the view. If nothing is hit, sightBlocked stays false and the
    // target counts as seen.
    for (size_t i = 0; i < found.size(); ++i) {
        const engine::Transform* t = found[i].collider ? &found[i].collider->transform() : found[i].transform;
        if (below(t, tgt)) {
            attackHit = hits[i];
            break;
        }
        if (below(t, &transform())) continue;
        sightBlocked = true;
        break;
    }

    // Blocked: an NPC target that is shooting is heard nearby.
    if (sightBlocked) {
        // The other NPC's attackTime lies in the future for 2 s after it fires, so its shots give
        // it away within listenRange even behind cover.
        AI* other = TargetAIComponent.get();
        if (other && !role.huntPlayer && other->attackTime > now &&
            engine::math::distance(transform().position(), tgt->position()) < combat.listenRange) {
            timeout = now + 6;
            heardTarget = true;
        }
        targetVisible = false;
        return;
    }
    // Seen.
    pursueTarget = isLean;
    targetVisible = true;
}

// Sends the NPC running to where its target is now, seen or not. It does nothing during a shot
// cycle.
void AI::SearchTarget() {
    if (!attackFinished) return;
    engine::Transform* tgt = target.get();
    if (!TargetIsPlayer() && !TargetIsLeanObject() && !TargetNpcValid()) {
        // A timeout of 0 makes AttackTarget() give up on its next pass without sight instead of
        // waiting out the 6 s.
        timeout = 0;
        damaged = false;
        return;
    }
    // AttackTarget() already sends a hunter to the player on each pass.
    if (role.huntPlayer) return;
    speedAmt = movement.runSpeed;
    TravelToPoint(tgt->position());
}

}  // namespace game
