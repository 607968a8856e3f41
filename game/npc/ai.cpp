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
        .state("myTransform", &A::myTransform)
        .state("playerObj", &A::playerObj)
        .state("playerTransform", &A::playerTransform)
        .state("FPSWalker", &A::FPSWalker)
        .state("PlayerWeaponsComponent", &A::PlayerWeaponsComponent)
        .state("WeaponBehaviorComponent", &A::WeaponBehaviorComponent)
        .state("NPCMgrObj", &A::NPCMgrObj)
        .state("NPCRegistryComponent", &A::NPCRegistryComponent)
        .state("CharacterDamageComponent", &A::CharacterDamageComponent)
        .state("agent", &A::agent)
        .state("colliders", &A::colliders)
        .state("collisionState", &A::collisionState)
        .field("factionNum", &A::factionNum)
        .field("huntPlayer", &A::huntPlayer)
        .field("spawned", &A::spawned)
        .state("playerAttacked", &A::playerAttacked)
        .field("ignoreFriendlyFire", &A::ignoreFriendlyFire)
        .state("attackedTime", &A::attackedTime)
        .state("damaged", &A::damaged)
        .field("randomSpawnChance", &A::randomSpawnChance)
        .field("runSpeed", &A::runSpeed)
        .field("walkSpeed", &A::walkSpeed)
        .state("speedAmt", &A::speedAmt)
        .state("lastRunTime", &A::lastRunTime)
        .state("startPosition", &A::startPosition)
        .state("upVec", &A::upVec)
        .state("spawnTime", &A::spawnTime)
        .field("pickNextDestDist", &A::pickNextDestDist)
        .field("firstWaypoint", &A::firstWaypoint)
        .state("curWayPoint", &A::curWayPoint)
        .field("patrolOnce", &A::patrolOnce)
        .field("walkOnPatrol", &A::walkOnPatrol)
        .state("countBackwards", &A::countBackwards)
        .field("standWatch", &A::standWatch)
        .field("followPlayer", &A::followPlayer)
        .field("followOnUse", &A::followOnUse)
        .field("leadPlayer", &A::leadPlayer)
        .state("orderedMove", &A::orderedMove)
        .state("commandedTime", &A::commandedTime)
        .state("talkedTime", &A::talkedTime)
        .state("vocalFx", &A::vocalFx)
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
        .state("jokePlaying", &A::jokePlaying)
        .state("jokeCount", &A::jokeCount)
        .field("tauntSnds", &A::tauntSnds)
        .field("alertSnds", &A::alertSnds)
        .field("cancelAttackTaunt", &A::cancelAttackTaunt)
        .state("lastTauntTime", &A::lastTauntTime)
        .field("tauntDelay", &A::tauntDelay)
        .field("tauntChance", &A::tauntChance)
        .field("tauntVol", &A::tauntVol)
        .field("alertVol", &A::alertVol)
        .state("alertTaunt", &A::alertTaunt)
        .state("footstepsFx", &A::footstepsFx)
        .field("footSteps", &A::footSteps)
        .field("footStepVol", &A::footStepVol)
        .field("walkStepTime", &A::walkStepTime)
        .field("runStepTime", &A::runStepTime)
        .state("stepInterval", &A::stepInterval)
        .field("useMecanim", &A::useMecanim)
        .state("AnimatorComponent", &A::AnimatorComponent)
        .state("AnimationComponent", &A::AnimationComponent)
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
        .state("yawAmt", &A::yawAmt)
        .field("eyeHeight", &A::eyeHeight)
        .field("shootRange", &A::shootRange)
        .field("attackRange", &A::attackRange)
        .state("attackRangeAmt", &A::attackRangeAmt)
        .field("listenRange", &A::listenRange)
        .field("sneakRangeMod", &A::sneakRangeMod)
        .field("shootAngle", &A::shootAngle)
        .field("delayShootTime", &A::delayShootTime)
        .field("shotDuration", &A::shotDuration)
        .field("randShotDelay", &A::randShotDelay)
        .state("searchMask", &A::searchMask)
        .state("target", &A::target)
        .state("TargetAIComponent", &A::TargetAIComponent)
        .state("targetEyeHeight", &A::targetEyeHeight)
        .state("targetPos", &A::targetPos)
        .state("targetDistance", &A::targetDistance)
        .state("targetDirection", &A::targetDirection)
        .state("targetVisible", &A::targetVisible)
        .state("sightBlocked", &A::sightBlocked)
        .state("playerIsBehind", &A::playerIsBehind)
        .state("pursueTarget", &A::pursueTarget)
        .state("lastVisibleTargetPosition", &A::lastVisibleTargetPosition)
        .state("hits", &A::hits)
        .state("attackHit", &A::attackHit)
        .state("timeout", &A::timeout)
        .state("heardPlayer", &A::heardPlayer)
        .state("heardTarget", &A::heardTarget)
        .state("attackTime", &A::attackTime)
        .state("attackFinished", &A::attackFinished)
        .state("turning", &A::turning)
        .state("cancelRotate", &A::cancelRotate)
        .state("headshotReceived", &A::headshotReceived)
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
