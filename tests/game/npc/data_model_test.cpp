// The console and copies of live objects see the NPC and pool state through the registered
// fields: every field in data-model order, each surviving a copy of the object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/physics/capsule_collider.h"
#include "game/effects/orv_object_pool.h"
#include "game/npc/ai.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;

namespace {

// Warnings and errors logged since `log` began, as text.
std::string problems(const engine::LogCapture& log) {
    std::string out;
    for (const engine::LogLine& l : log.lines())
        if (l.level >= engine::LogLevel::Warning) out += l.text + "\n";
    return out;
}

std::vector<std::string> fieldNames(const char* type) {
    std::vector<std::string> out;
    const engine::TypeInfo* t = engine::TypeRegistry::instance().find(type);
    if (t)
        for (const auto& f : t->fields) out.push_back(f.name);
    return out;
}

TEST(AIData, FieldsOtherPartsReadAreRegisteredInDataModelOrder) {
    CombatWorld w;
    const std::vector<std::string> expected = {
        "myTransform", "playerObj", "playerTransform", "FPSWalker", "PlayerWeaponsComponent",
        "WeaponBehaviorComponent", "NPCMgrObj", "NPCRegistryComponent", "NPCAttackComponent", "CharacterDamageComponent",
        "agent",
        "colliders", "collisionState", "factionNum", "huntPlayer", "spawned", "playerAttacked",
        "ignoreFriendlyFire", "attackedTime", "damaged", "randomSpawnChance", "nonCombatant", "runSpeed", "walkSpeed", "speedAmt",
        "lastRunTime", "startPosition", "upVec", "spawnTime", "pickNextDestDist", "waypointGroup", "firstWaypoint",
        "curWayPoint",
        "patrolOnce", "walkOnPatrol", "countBackwards", "standWatch", "followPlayer", "followOnUse", "leadPlayer",
        "orderedMove", "commandedTime", "talkedTime", "vocalFx", "vocalVol", "stayFx1", "stayFx2", "followFx1",
        "followFx2", "moveToFx1", "moveToFx2", "jokeFx", "jokeFx2", "jokeActivate", "jokePlaying", "jokeCount",
        "tauntSnds", "alertSnds", "cancelAttackTaunt", "lastTauntTime", "tauntDelay", "tauntChance", "tauntVol",
        "alertVol", "alertTaunt", "footstepsFx", "footSteps", "footStepVol", "walkStepTime", "runStepTime",
        "stepInterval", "useMecanim", "AnimatorComponent", "AnimationComponent", "objectWithAnims", "shootAnim",
        "idleAnim", "walkAnim", "runAnim", "walkAnimSpeed", "runAnimSpeed", "shootAnimSpeed", "idleYaw",
        "movingYaw", "yawAmt", "eyeHeight", "shootRange", "attackRange", "attackRangeAmt", "listenRange",
        "sneakRangeMod", "shootAngle", "delayShootTime", "shotDuration", "randShotDelay", "searchMask", "target",
        "TargetAIComponent", "targetEyeHeight", "targetPos", "targetDistance", "targetDirection", "targetVisible",
        "sightBlocked", "playerIsBehind", "pursueTarget", "lastVisibleTargetPosition", "hits", "attackHit",
        "timeout", "heardPlayer", "heardTarget", "attackTime", "attackFinished", "turning", "cancelRotate",
        "headshotReceived", "drawDebugGizmos", "sightCasts"};
    EXPECT_EQ(fieldNames("AI"), expected);
}

// A copy of a live NPC carries its run-time references and sight hits without a data error.
TEST(AIData, CopyOfALiveNpcKeepsItsState) {
    CombatWorld w;
    w.floor();
    engine::GameObject& npc = w.spawn("Templates/NPC/TestSoldier", {0, 0.9f, 8});
    w.h.step(1);
    auto* ai = npc.component<game::AI>();
    auto* capsule = npc.component<engine::CapsuleCollider>();
    ai->myTransform = &npc.transform();
    ai->colliders = {capsule};
    ai->attackHit.point = {1, 2, 3};
    ai->attackHit.distance = 4;
    ai->attackHit.collider = capsule;
    ai->hits = {ai->attackHit, {}};
    ai->spawned = true;  // the copy starts no behaviour of its own (no navigation mesh here)
    w.h.resetLog();
    engine::GameObject& copy = engine::instantiate(npc, {3, 0.9f, 8}, engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(problems(w.h.log()), "");
    auto* c = copy.component<game::AI>();
    EXPECT_EQ(c->myTransform.get(), &copy.transform());
    ASSERT_EQ(c->colliders.size(), 4u);  // taken again when the copy is enabled: body, head, arms
    for (const auto& col : c->colliders) EXPECT_TRUE(col && col->transform().isChildOf(copy.transform()));
    EXPECT_EQ(c->attackHit.point, engine::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(c->attackHit.distance, 4);
    EXPECT_EQ(c->attackHit.collider.get(), copy.component<engine::CapsuleCollider>());
    ASSERT_EQ(c->hits.size(), 2u);
    EXPECT_FALSE(c->hits[1].collider);
}

// A copy of the object pool keeps its entries (and makes its own objects).
TEST(PoolData, CopyOfThePoolKeepsItsEntries) {
    CombatWorld w;
    auto t = w.h.templateFromJson(R"({"name": "Pool", "components": [{"type": "OrvObjectPool",
        "objRegistry": [null, {"prefab": "Templates/NPC/TestSoldierDead", "poolSize": 2, "ignorePlayerCollision": true}]}]})");
    ASSERT_TRUE(t);
    engine::GameObject& pool = engine::instantiate(*t);
    w.h.step(1);
    w.h.resetLog();
    engine::GameObject& copy = engine::instantiate(pool, {0, 0, 0}, engine::Quat(1, 0, 0, 0));
    w.h.step(1);
    EXPECT_EQ(problems(w.h.log()), "");
    auto* p = copy.component<game::OrvObjectPool>();
    ASSERT_EQ(p->objRegistry.size(), 2u);
    const game::MultiDimensionalPool& e = p->objRegistry[1];
    ASSERT_TRUE(e.prefab);
    EXPECT_EQ(e.poolSize, 2);
    EXPECT_TRUE(e.ignorePlayerCollision);
    ASSERT_EQ(e.pooledObjs.size(), 2u);
    for (const auto& h : e.pooledObjs) EXPECT_EQ(h->transform().parent(), &copy.transform());
}

}  // namespace
