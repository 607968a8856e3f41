// Copies of live objects carry their state through the registered fields: an NPC, the object pool.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/physics/capsule_collider.h"
#include "game/effects/orv_object_pool.h"
#include "game/npc/ai.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;

namespace {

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
