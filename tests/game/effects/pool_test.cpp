// The object pool as data: a copy of a live pool keeps its entries and makes objects of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/loader.h"
#include "game/effects/orv_object_pool.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;

namespace {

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
