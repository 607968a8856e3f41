#include "game/npc/ai.h"

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/combat/character_damage.h"
#include "game/combat/fps_rigidbody_walker.h"
#include "game/combat/npc_registry.h"
#include "game/combat/player_weapons.h"
#include "game/combat/weapon_behavior.h"

namespace game {

void AI::BroadcastDeathMsg() {
    if (Died.empty()) return;
    Died.raise(this);
}

void AI::ChangeFaction(int factionChange) {
    target.reset();
    factionNum = factionChange;
}

void AI::CommandNPC() { commandedTime = float(world().clock().time); }

void registerAITypes() {
    using A = AI;
    engine::TypeRegistry::instance()
        .add<AI>("AI")
        .field("myTransform", &A::myTransform)
        .field("playerObj", &A::playerObj)
        .field("playerTransform", &A::playerTransform)
        .field("FPSWalker", &A::FPSWalker)
        .field("PlayerWeaponsComponent", &A::PlayerWeaponsComponent)
        .field("WeaponBehaviorComponent", &A::WeaponBehaviorComponent)
        .field("NPCMgrObj", &A::NPCMgrObj)
        .field("NPCRegistryComponent", &A::NPCRegistryComponent)
        .field("CharacterDamageComponent", &A::CharacterDamageComponent)
        .field("agent", &A::agent)
        .field("colliders", &A::colliders)
        .field("collisionState", &A::collisionState)
        .field("factionNum", &A::factionNum)
        .field("huntPlayer", &A::huntPlayer)
        .field("spawned", &A::spawned)
        .field("playerAttacked", &A::playerAttacked)
        .field("ignoreFriendlyFire", &A::ignoreFriendlyFire)
        .field("attackedTime", &A::attackedTime)
        .field("damaged", &A::damaged)
        .field("randomSpawnChance", &A::randomSpawnChance)
        .field("runSpeed", &A::runSpeed)
        .field("walkSpeed", &A::walkSpeed)
        .field("speedAmt", &A::speedAmt)
        .field("lastRunTime", &A::lastRunTime)
        .field("startPosition", &A::startPosition)
        .field("upVec", &A::upVec)
        .field("spawnTime", &A::spawnTime)
        .field("pickNextDestDist", &A::pickNextDestDist)
        .field("firstWaypoint", &A::firstWaypoint)
        .field("curWayPoint", &A::curWayPoint)
        .field("patrolOnce", &A::patrolOnce)
        .field("walkOnPatrol", &A::walkOnPatrol)
        .field("countBackwards", &A::countBackwards)
        .field("standWatch", &A::standWatch)
        .field("followPlayer", &A::followPlayer)
        .field("followOnUse", &A::followOnUse)
        .field("leadPlayer", &A::leadPlayer)
        .field("orderedMove", &A::orderedMove)
        .field("commandedTime", &A::commandedTime)
        .field("talkedTime", &A::talkedTime)
        .field("vocalFx", &A::vocalFx)
        .field("vocalVol", &A::vocalVol)
        .field("stayFx1", &A::stayFx1)
        .field("stayFx2", &A::stayFx2)
        .field("followFx1", &A::followFx1)
        .field("followFx2", &A::followFx2)
        .field("moveToFx1", &A::moveToFx1)
        .field("moveToFx2", &A::moveToFx2)
        .field("jokeFx", &A::jokeFx)
        .field("jokeFx2", &A::jokeFx2)
        .field("jokeActivate", &A::jokeActivate)
        .field("jokePlaying", &A::jokePlaying)
        .field("jokeCount", &A::jokeCount)
        .field("tauntSnds", &A::tauntSnds)
        .field("alertSnds", &A::alertSnds)
        .field("cancelAttackTaunt", &A::cancelAttackTaunt)
        .field("lastTauntTime", &A::lastTauntTime)
        .field("tauntDelay", &A::tauntDelay)
        .field("tauntChance", &A::tauntChance)
        .field("tauntVol", &A::tauntVol)
        .field("alertVol", &A::alertVol)
        .field("alertTaunt", &A::alertTaunt)
        .field("footstepsFx", &A::footstepsFx)
        .field("footSteps", &A::footSteps)
        .field("footStepVol", &A::footStepVol)
        .field("walkStepTime", &A::walkStepTime)
        .field("runStepTime", &A::runStepTime)
        .field("stepInterval", &A::stepInterval)
        .field("useMecanim", &A::useMecanim)
        .field("AnimatorComponent", &A::AnimatorComponent)
        .field("AnimationComponent", &A::AnimationComponent)
        .field("objectWithAnims", &A::objectWithAnims)
        .field("shootAnim", &A::shootAnim)
        .field("idleAnim", &A::idleAnim)
        .field("walkAnim", &A::walkAnim)
        .field("runAnim", &A::runAnim)
        .field("walkAnimSpeed", &A::walkAnimSpeed)
        .field("runAnimSpeed", &A::runAnimSpeed)
        .field("shootAnimSpeed", &A::shootAnimSpeed)
        .field("idleYaw", &A::idleYaw)
        .field("movingYaw", &A::movingYaw)
        .field("yawAmt", &A::yawAmt)
        .field("eyeHeight", &A::eyeHeight)
        .field("shootRange", &A::shootRange)
        .field("attackRange", &A::attackRange)
        .field("attackRangeAmt", &A::attackRangeAmt)
        .field("listenRange", &A::listenRange)
        .field("sneakRangeMod", &A::sneakRangeMod)
        .field("shootAngle", &A::shootAngle)
        .field("delayShootTime", &A::delayShootTime)
        .field("shotDuration", &A::shotDuration)
        .field("randShotDelay", &A::randShotDelay)
        .field("searchMask", &A::searchMask)
        .field("target", &A::target)
        .field("TargetAIComponent", &A::TargetAIComponent)
        .field("targetEyeHeight", &A::targetEyeHeight)
        .field("targetPos", &A::targetPos)
        .field("targetDistance", &A::targetDistance)
        .field("targetDirection", &A::targetDirection)
        .field("targetVisible", &A::targetVisible)
        .field("sightBlocked", &A::sightBlocked)
        .field("playerIsBehind", &A::playerIsBehind)
        .field("pursueTarget", &A::pursueTarget)
        .field("lastVisibleTargetPosition", &A::lastVisibleTargetPosition)
        .field("hits", &A::hits)
        .field("attackHit", &A::attackHit)
        .field("timeout", &A::timeout)
        .field("heardPlayer", &A::heardPlayer)
        .field("heardTarget", &A::heardTarget)
        .field("attackTime", &A::attackTime)
        .field("attackFinished", &A::attackFinished)
        .field("turning", &A::turning)
        .field("cancelRotate", &A::cancelRotate)
        .field("headshotReceived", &A::headshotReceived)
        .field("drawDebugGizmos", &A::drawDebugGizmos)
        .method("BroadcastDeathMsg", &A::BroadcastDeathMsg)
        .method("ChangeFaction", &A::ChangeFaction);
}

}  // namespace game

namespace engine {

bool Codec<game::AIHitRecord>::read(const Json& j, game::AIHitRecord& out, FieldContext& c) {
    out = {};
    if (json::isNull(j)) return true;
    return ObjectReader(j, c, "a hit record")
        .field("point", out.point)
        .field("normal", out.normal)
        .field("distance", out.distance)
        .field("collider", out.collider)
        .finish();
}

void Codec<game::AIHitRecord>::write(const game::AIHitRecord& v, Json& j) {
    ObjectWriter(j).field("point", v.point).field("normal", v.normal).field("distance", v.distance).field("collider", v.collider);
}

}  // namespace engine
