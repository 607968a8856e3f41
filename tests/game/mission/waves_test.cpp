// Enemy waves: the nearest spawn points of the trigger the player enters, one enemy after
// another over them with the mission's delay, each sent to the player and marked on the map;
// deaths pay once and take the marker; a pause holds the wave; a removed enemy pays nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/platform/minimap.h"
#include "game/explosives/bomb.h"
#include "game/mission/spawn_trigger.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "tests/game/mission/mission_fixture.h"

using namespace mission_test;

namespace {

using engine::Vec3;

// The trigger at (20, 2, 0); the player starts at the origin, out of it.
const Vec3 kTrigger{20, 2, 0};

struct Wave : Mission {
    struct Spawn {
        engine::Handle<game::AI> ai;
        Vec3 at;
        float time;
        Vec3 playerAt;  // where the player stood when it came
    };
    std::vector<Spawn> spawns;
    std::map<uint32_t, bool> seen;

    // `enemies` per trigger over `points` points, `delay` seconds apart, at every mission.
    Wave(int enemies, int points, float delay) {
        manager["minEnemiesToSpawnPerTrigger"] = manager["maxEnemiesToSpawnPerTrigger"] = enemies;
        manager["minSpawnPointsPerTrigger"] = manager["maxSpawnPointsPerTrigger"] = points;
        manager["maxSpawnDelay"] = manager["minSpawnDelay"] = delay;
        manager["miniMapEnemyIcon"] = "Pictures/Minimap/Enemy";
        extraObjects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});
        extraObjects.push_back({{"name", "Trigger A"}, {"position", vec(kTrigger)},
                                {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                                                {{"type", "SpawnTrigger"}}}}});
    }
    // Steps frames, noting each enemy the frame it appears.
    void step(float seconds) {
        for (int i = 0; i < int(seconds / s.h.frameTime() + 0.5f); ++i) {
            s.h.step(1);
            for (game::AI* ai : s.h.world().findComponents<game::AI>(true)) {
                if (seen[ai->id().index]) continue;
                seen[ai->id().index] = true;
                spawns.push_back({ai, ai->transform().position(), float(s.h.world().clock().time),
                                  player->transform().position()});
            }
        }
    }
    void enterTrigger() { player->transform().setPosition(kTrigger + Vec3(0, -1, 0)); }
    game::AI& enemy(size_t i) { return *spawns.at(i).ai; }
    engine::MinimapItem* markerOf(game::AI& ai) {
        auto it = lm->miniMapEnemies.find(ai.id());
        return it == lm->miniMapEnemies.end() ? nullptr : it->second.get();
    }
};

TEST(EnemyWave, FiveEnemiesAlternateOverTheTwoNearestPointsOneDelayApart) {
    Wave w(5, 2, 1.5f);
    // Six points; the nearest two to the trigger are the 2nd and the 5th of the list.
    w.enemyPoints = {{20, 0, 30}, {22, 0, 6}, {-20, 0, 0}, {20, 0, -40}, {14, 0, -4}, {60, 0, 0}};
    w.start();
    w.step(0.5f);
    ASSERT_TRUE(w.spawns.empty());
    w.enterTrigger();
    w.step(0.1f);
    ASSERT_EQ(w.spawns.size(), 1u);
    const float first = w.spawns[0].time;
    w.step(7);
    ASSERT_EQ(w.spawns.size(), 5u);
    const Vec3 nearest{22, 0, 6}, second{14, 0, -4};
    const Vec3 expected[] = {nearest, second, nearest, second, nearest};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(glm::length(Vec3(w.spawns[i].at.x, 0, w.spawns[i].at.z) - expected[i]), 0.01f);
        EXPECT_NEAR(w.spawns[i].time - first, 1.5f * float(i), w.s.h.frameTime() * 1.01f);
        // Sent running to where the player stood, and marked on the map in red.
        game::AI& e = w.enemy(i);
        EXPECT_TRUE(e.orderedMove);
        EXPECT_EQ(e.startPosition, w.spawns[i].playerAt);
        engine::MinimapItem* m = w.markerOf(e);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->desc.target.get(), &e.transform());
        EXPECT_FLOAT_EQ(m->desc.size, 15);
        EXPECT_FLOAT_EQ(m->offscreenSize, 15);
        EXPECT_EQ(m->desc.color, (engine::Color{1, 0, 0, 1}));
        EXPECT_TRUE(m->desc.icon);
    }
    // The manager's own list is left sorted by distance to the trigger.
    ASSERT_EQ(w.lm->enemySpawnPoints.size(), 6u);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_LE(engine::math::distance(w.lm->enemySpawnPoints[i - 1]->position(), kTrigger),
                  engine::math::distance(w.lm->enemySpawnPoints[i]->position(), kTrigger));
    // The trigger is used up: the player standing in it starts nothing more.
    w.step(3);
    EXPECT_EQ(w.spawns.size(), 5u);
}

TEST(EnemyWave, MorePointsPerTriggerThanTheSceneHasUsesThemAll) {
    Wave w(4, 5, 1);
    w.enemyPoints = {{30, 0, 0}, {20, 0, 20}, {20, 0, -12}};
    w.start();
    w.enterTrigger();
    w.step(4);
    ASSERT_EQ(w.spawns.size(), 4u);
    const Vec3 expected[] = {{30, 0, 0}, {20, 0, -12}, {20, 0, 20}, {30, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(glm::length(Vec3(w.spawns[i].at.x, 0, w.spawns[i].at.z) - expected[i]), 0.01f) << i;
}

TEST(EnemyWave, AColliderThatIsNotThePlayerNeitherSpawnsNorUsesTheTriggerUp) {
    Wave w(2, 1, 1);
    w.extraObjects.push_back({{"name", "Crate"}, {"position", {-20, 1, 0}},
                              {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                                              {{"type", "Rigidbody"}, {"isKinematic", true}}}}});
    w.start();
    w.named("Crate")->transform().setPosition(kTrigger);
    w.step(2);
    EXPECT_TRUE(w.spawns.empty());
    EXPECT_TRUE(w.named("Trigger A")->activeSelf());
    w.enterTrigger();
    w.step(0.1f);
    EXPECT_EQ(w.spawns.size(), 1u);
    EXPECT_FALSE(w.named("Trigger A")->activeSelf());
}

TEST(EnemyWave, ASoldierReportingItsDeathTwicePaysOnceAndLosesItsMarker) {
    Wave w(2, 1, 0.5f);
    w.start();
    w.enterTrigger();
    w.step(1);
    ASSERT_EQ(w.spawns.size(), 2u);
    EXPECT_EQ(w.lm->miniMapEnemies.size(), 2u);
    // Shot dead (its damage receiver reports the death), then reported once more.
    game::AI& dead = w.enemy(0);
    engine::Handle<engine::MinimapItem> marker(w.markerOf(dead));
    dead.CharacterDamageComponent->ApplyDamage({1000, {0, 0, 1}, {0, 1, 0}, &w.player->transform(), game::DamageKind::PlayerShot});
    dead.BroadcastDeathMsg();
    EXPECT_EQ(w.lm->killCash, 100);
    EXPECT_FALSE(marker);  // gone at once
    EXPECT_EQ(w.lm->miniMapEnemies.size(), 1u);
    EXPECT_NE(w.markerOf(w.enemy(1)), nullptr);
    // Whatever kills the other one, it counts.
    w.enemy(1).BroadcastDeathMsg();
    EXPECT_EQ(w.lm->killCash, 200);
    EXPECT_TRUE(w.lm->miniMapEnemies.empty());
    EXPECT_EQ(w.lm->miniMap->items().size(), 1u);  // the bomb's
}

TEST(EnemyWave, PausingHoldsTheNextSpawnUntilTheGameResumes) {
    Wave w(3, 1, 2);
    w.start();
    w.enterTrigger();
    w.step(0.5f);
    ASSERT_EQ(w.spawns.size(), 1u);
    w.s.h.world().clock().timeScale = 0;
    w.step(5);
    EXPECT_EQ(w.spawns.size(), 1u);
    w.s.h.world().clock().timeScale = 1;
    w.step(1.4f);
    EXPECT_EQ(w.spawns.size(), 1u);  // 0.5 + 1.4 of the 2 s
    w.step(0.2f);
    EXPECT_EQ(w.spawns.size(), 2u);
}

// Taken away by its spawn chance on its first frame, an enemy did not die: its marker goes,
// and nothing is paid.
TEST(EnemyWave, AnEnemyTheSpawnChanceRemovesLosesItsMarkerAndPaysNothing) {
    Wave w(1, 1, 1);
    std::ifstream in(TD_SOURCE_DIR "/data/Templates/NPC/Soldier.json");
    std::stringstream text;
    text << in.rdbuf();
    json soldier = json::parse(text.str());
    soldier["components"][0]["randomSpawnChance"] = 0;
    w.start();
    w.lm->enemyPrefab = w.s.h.templateFromJson(soldier.dump(), "unlucky_soldier.json");
    ASSERT_TRUE(w.lm->enemyPrefab);
    w.enterTrigger();
    w.step(0.1f);
    ASSERT_EQ(w.spawns.size(), 1u);
    w.step(0.2f);
    EXPECT_FALSE(w.spawns[0].ai);
    EXPECT_TRUE(w.lm->miniMapEnemies.empty());
    EXPECT_EQ(w.lm->killCash, 0);
}

TEST(EnemyWave, WithNoPointToSpawnAtAWaveSpawnsNobody) {
    Wave w(3, 0, 1);
    w.start();
    w.enterTrigger();
    w.step(1);
    EXPECT_TRUE(w.spawns.empty());
    EXPECT_TRUE(w.s.h.log().contains("a wave with no enemy spawn point to use spawns nobody"));
}

}  // namespace

namespace {

// The soldiers of a wave hunt: one that does not see the player is sent on to where he stands
// at every hunt, so running past the place a wave was called to does not lose it.
TEST(EnemyWave, ItsSoldiersAreSentOnToWhereThePlayerStandsNow) {
    Wave w(1, 1, 1);
    w.manager["huntInterval"] = 1.0;
    w.enemyPoints = {{60, 0, 60}};  // far enough that it neither sees nor reaches him at once
    w.start();
    w.enterTrigger();
    w.step(0.1f);
    ASSERT_EQ(w.spawns.size(), 1u);
    game::AI& e = w.enemy(0);
    EXPECT_EQ(e.startPosition, w.spawns[0].playerAt);
    // He runs on.
    const Vec3 away{-40, 0, -40};
    w.player->transform().setPosition(away);
    w.step(1.2f);
    ASSERT_FALSE(e.targetVisible);
    EXPECT_TRUE(e.orderedMove);
    EXPECT_LT(engine::math::distance(e.startPosition, w.player->transform().position()), 0.5f);
    // A dead soldier (its body may replace it) is not sent anywhere; the hunt drops it.
    engine::Handle<game::AI> soldier(&e);
    const Vec3 last = e.startPosition;
    e.CharacterDamageComponent->ApplyDamage({1000, {0, 0, 1}, {0, 1, 0}, &w.player->transform(), game::DamageKind::PlayerShot});
    w.player->transform().setPosition({-40, 0, 40});
    w.step(1.2f);
    if (soldier) EXPECT_EQ(soldier->startPosition, last);
    EXPECT_EQ(w.lm->HuntingCount(), 0);
}

// The bomb's own wave: when the player first comes within the distance of the bomb, a wave
// comes from the spawn points nearest to the bomb (not to him), holds the bomb while he is far,
// and goes for him once he is near it; it comes once.
TEST(EnemyWave, TheBombsWaveComesOnceFromNearItAndHoldsItTillThePlayerNears) {
    Wave w(2, 1, 0.5f);
    w.manager["huntInterval"] = 1.0;
    w.manager["bombApproachWaveDistance"] = 50.0;
    w.bombPoints = {{0, 0, 80}};
    w.enemyPoints = {{-60, 0, -60}, {10, 0, 95}, {60, 0, -60}};  // the 2nd is the bomb's nearest
    w.start();
    w.step(1);
    EXPECT_TRUE(w.spawns.empty());  // 80 m away: no wave yet
    EXPECT_FALSE(w.lm->bombApproachWaveSpawned);
    w.player->transform().setPosition({0, 0, 35});  // 45 m from the bomb
    w.step(1.2f);
    ASSERT_EQ(w.spawns.size(), 2u);
    EXPECT_TRUE(w.lm->bombApproachWaveSpawned);
    const Vec3 site = w.lm->bomb->transform().position();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(glm::length(Vec3(w.spawns[i].at.x, 0, w.spawns[i].at.z) - Vec3(10, 0, 95)), 0.01f);
        EXPECT_EQ(w.enemy(i).startPosition, site);  // holding the bomb
    }
    // He comes near the bomb: they go for him.
    w.player->transform().setPosition({0, 0, 60});
    w.step(1.2f);
    for (size_t i = 0; i < 2; ++i)
        if (!w.enemy(i).targetVisible)
            EXPECT_LT(engine::math::distance(w.enemy(i).startPosition, w.player->transform().position()), 0.5f) << i;
    // Leaving and coming back brings no second wave.
    w.player->transform().setPosition({0, 0, 0});
    w.step(1);
    w.player->transform().setPosition({0, 0, 40});
    w.step(2);
    EXPECT_EQ(w.spawns.size(), 2u);
}

}  // namespace
