// NPC set-up: enabling, the first frame, SpawnNPC, factions, the death notice, and the faults
// that would freeze or strand an NPC.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/scenery/waypoint_group.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// Drives the NPC set-up code through small worlds made from JSON fields, then checks AI fields,
// positions, running routines and the captured log. Each test, and each pass of a looping test,
// builds its own NpcWorld, so no state carries over. Checks placed before the first step cover
// what enabling does by itself; those after a step cover the first frame and the routines it leads
// to. The message text below is shared by the tests that count it.
const char* kOffMesh = "NPC can't find Navmesh:";

// Counts matching lines, not matches: each find result becomes 0 or 1, so a line holding the
// needle twice still adds one.
int count(const engine::LogCapture& log, const std::string& needle) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.text.find(needle) != std::string::npos;
    return n;
}

TEST(NpcSetup, EnablingPreparesTheNpcAndStartsItsWatch) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, -10});
    game::AI& ai = w.spawnNpc({3, 0, 4}, "\"factionNum\": 2, \"attackRange\": 25, \"vocalVol\": 0.4, \"footStepVol\": 0.3");
    // Equality on the whole mask, so an extra bit fails the test just as a missing one does.
    EXPECT_EQ(ai.searchMask, (1 << 0) | (1 << 10) | (1 << 11) | (1 << 13) | (1 << 20));
    EXPECT_EQ(ai.myTransform.get(), &ai.transform());
    EXPECT_EQ(ai.startPosition, Vec3(3, 0, 4));
    // A hit widens the range sixfold for six seconds. Starting at -16 puts the last hit well
    // outside that window even at time zero, so a fresh NPC has range 25 and not 150.
    EXPECT_FLOAT_EQ(ai.attackedTime, -16);
    EXPECT_FLOAT_EQ(ai.attackRangeAmt, 25);
    EXPECT_EQ(ai.playerTransform.get(), &w.playerBody());
    EXPECT_EQ(ai.FPSWalker.get(), &w.walker());
    EXPECT_EQ(ai.colliders.size(), 2u);  // body and head
    ASSERT_TRUE(ai.footstepsFx && ai.vocalFx);
    // Two separate sources are needed because voice and footsteps carry different volumes, 0.4 and
    // 0.3 here.
    EXPECT_NE(ai.footstepsFx.get(), ai.vocalFx.get());
    EXPECT_FLOAT_EQ(ai.vocalFx->volume, 0.4f);
    EXPECT_FLOAT_EQ(ai.footstepsFx->volume, 0.3f);
    EXPECT_FLOAT_EQ(ai.vocalFx->maxDistance, 10);
    EXPECT_FLOAT_EQ(ai.agent->acceleration, 60);
    EXPECT_TRUE(w.h.world().scheduler().isRunning(ai.behaviourRoutine()));
    // Its first frame registers it.
    w.h.step(1);
    ASSERT_EQ(w.registry->Npcs.size(), 1u);
    EXPECT_EQ(w.registry->Npcs[0].get(), &ai);
    EXPECT_EQ(ai.NPCRegistryComponent.get(), w.registry);
    // Enabling again keeps the two sources it made.
    ai.gameObject().setActive(false);
    ai.gameObject().setActive(true);
    // If the second enabling made its pair of sources again, the count would be five.
    EXPECT_EQ(ai.gameObject().components<engine::AudioSource>().size(), 3u);
}

TEST(NpcSetup, OffTheNavigationMeshItLogsOnceAndNeverMovesOrLooks) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    game::AI& ai = w.spawnNpc({0, 5, 6}, "\"factionNum\": 2", 180);  // floating above the floor
    w.h.stepSeconds(4);
    // Four seconds cover many frames, so a count of one shows that the message is not repeated per
    // frame or per tick.
    EXPECT_EQ(count(w.h.log(), kOffMesh), 1);
    EXPECT_EQ(ai.transform().position(), Vec3(0, 5, 6));
    EXPECT_FALSE(w.h.world().scheduler().isRunning(ai.behaviourRoutine()));
    // The player is only 6 m away along the ground, so the empty target comes from the watch not
    // running and not from a lack of enemies.
    EXPECT_FALSE(ai.target);
    EXPECT_LT(ai.stepInterval, 0);
}

TEST(NpcSetup, SpawnChanceRemovesTheNpcOnItsFirstFrameWithoutADeath) {
    // Only the two ends of the range have a certain outcome, so the test needs no control over the
    // random numbers.
    for (float chance : {0.f, 1.f}) {
        SCOPED_TRACE(chance);
        NpcWorld w;
        w.arena();
        game::AI& ai = w.spawnNpc({0, 0, 0}, "\"randomSpawnChance\": " + std::to_string(chance));
        int died = 0, removed = 0;
        ai.Died.subscribe([&](game::AI*) { ++died; });
        ai.Removed.subscribe([&](game::AI* a) { removed += a == &ai; });
        // At chance 0 the object is gone after the step and the reference `ai` must not be used
        // again. The handle can still be asked, and turns false once its object is destroyed.
        engine::Handle<engine::GameObject> go(&ai.gameObject());
        w.h.step(2);
        EXPECT_EQ(bool(go), chance > 0);
        EXPECT_EQ(removed, chance > 0 ? 0 : 1);
        EXPECT_EQ(died, 0);
    }
}

TEST(NpcSetup, HuntingFriendlyBecomesHostileAndRunsAtThePlayer) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    game::AI& ai = w.spawnNpc({0, 0, 25}, "\"factionNum\": 1, \"huntPlayer\": true, \"attackRange\": 10");
    EXPECT_EQ(ai.role.factionNum, game::Faction::Hostile);
    EXPECT_FLOAT_EQ(ai.combat.attackRange, 2048);
    EXPECT_FLOAT_EQ(ai.attackRangeAmt, 10);  // keeps its value
    // No frame has been stepped yet: the target and the attack routine are already set by
    // enabling.
    EXPECT_EQ(ai.target.get(), &w.playerBody());
    EXPECT_TRUE(w.h.world().scheduler().isRunning(ai.attackRoutine()));
    w.h.stepSeconds(2);
    // It starts at z = 25, so it must cover more than 5 m in the two seconds.
    EXPECT_LT(ai.transform().position().z, 20);  // running at the player
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.movement.runSpeed);
}

TEST(NpcSetup, AFirstWaypointOutsideTheRouteMeansStandingWatch) {
    // The field counts from 1. With three waypoints, 1 means A, while 0 and 4 lie just outside
    // either end of the valid range.
    for (int first : {0, 4, 1}) {
        SCOPED_TRACE(first);
        NpcWorld w;
        w.arena(R"(, {"name": "Route", "components": [{"type": "WaypointGroup"}], "children": [
            {"name": "A", "position": [5, 0, 0]}, {"name": "B", "position": [5, 0, 5]}, {"name": "C", "position": [0, 0, 5]}]})");
        auto* route = w.h.find<game::WaypointGroup>("Route");
        game::AI& ai = w.spawnNpc({-4, 0, -4}, "\"firstWaypoint\": " + std::to_string(first), 0, "",
                                  [&](game::AI& a) { a.route.waypointGroup = route; });
        w.h.stepSeconds(2);
        if (first == 1) {
            EXPECT_EQ(ai.curWayPoint.get(), &w.h.find("Route/A")->transform());
            EXPECT_GT(engine::math::distance(ai.transform().position(), Vec3(-4, 0, -4)), 1);  // walking there
        } else {
            EXPECT_FALSE(ai.curWayPoint);
            EXPECT_LT(engine::math::distance(ai.transform().position(), Vec3(-4, 0, -4)), 0.3f);
        }
    }
}

// A scene that holds both the route and its NPC: the route is complete when the NPC reads it.
TEST(NpcSetup, NpcPlacedWithItsRouteInTheSceneStartsPatrolling) {
    NpcWorld w;
    w.arena(R"(, {"name": "Route", "components": [{"type": "WaypointGroup"}], "children": [
            {"name": "A", "position": [5, 0, 0]}, {"name": "B", "position": [5, 0, 5]}]},
        {"name": "Guard", "position": [0, 0, -5], "components": [
            {"type": "AI", "waypointGroup": "Route", "eyeHeight": 1.6},
            {"type": "NavMeshAgent", "radius": 0.4},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]})");
    auto* group = w.h.find<game::WaypointGroup>("Route");
    ASSERT_EQ(group->wayPoints.size(), 2u);
    game::AI* ai = w.h.find<game::AI>("Guard");
    // Checked without stepping a frame, so the first waypoint must already have been chosen during
    // loading.
    EXPECT_EQ(ai->curWayPoint.get(), &w.h.find("Route/A")->transform());
    // The start position is that of waypoint A, not the (0, 0, -5) where the guard was placed.
    EXPECT_EQ(ai->startPosition, Vec3(5, 0, 0));
    EXPECT_EQ(count(w.h.log(), kOffMesh), 0);
}

TEST(NpcSetup, DeathNoticeAndFactionChange) {
    NpcWorld w;
    w.arena("", false);
    game::AI& ai = w.spawnNpc({0, 0, 0}, "\"factionNum\": 2", 0, "", kSpawned);
    ai.BroadcastDeathMsg();  // no subscriber: nothing happens
    int calls = 0;
    // The handler removes itself while the event is being raised, so the broadcast must survive
    // its subscriber list changing under it. The second broadcast then finds nobody and the count
    // stays at 1.
    struct Once {
        int* calls;
        game::AI* ai;
        void handle(game::AI*) {
            ++*calls;
            ai->Died.unsubscribe(this, &Once::handle);
        }
    } once{&calls, &ai};
    ai.Died.subscribe(&once, &Once::handle);
    ai.BroadcastDeathMsg();
    ai.BroadcastDeathMsg();
    EXPECT_EQ(calls, 1);

    engine::GameObject& somewhere = w.h.world().createObject("Somewhere");
    // No frame runs between setting the target and reading it back, so only ChangeFaction can have
    // cleared it.
    ai.target = &somewhere.transform();
    ai.ChangeFaction(game::Faction::HostileToAll);
    EXPECT_FALSE(ai.target);
    EXPECT_EQ(ai.role.factionNum, game::Faction::HostileToAll);
}

TEST(NpcSetup, ReEnablingASpawnedNpcStartsNothing) {
    NpcWorld w;
    w.arena();
    game::AI& ai = w.spawnNpc({0, 0, 0}, "", 0, "", kSpawned);
    w.h.step(2);
    ai.gameObject().setActive(false);
    ai.gameObject().setActive(true);
    w.h.stepSeconds(1);
    EXPECT_FALSE(w.h.world().scheduler().isRunning(ai.behaviourRoutine()));
    // An NPC off the mesh also has no running routine. Ruling out that message shows that this one
    // stayed idle because it is spawned.
    EXPECT_EQ(count(w.h.log(), kOffMesh), 0);
}

// Switched off in the middle of a shot cycle and a turn, an NPC would wait for them for ever:
// enabling clears both, and it moves again.
TEST(NpcSetup, SwitchedOffMidShotAndMidTurnItMovesAgainWhenEnabled) {
    NpcWorld w;
    w.arena();
    // The one-second delay keeps the shot cycle unfinished over the two frames stepped below.
    game::AI& ai = w.spawnNpc({0, 0, 0}, "\"delayShootTime\": 1");
    w.h.step(2);
    ai.startRoutine(ai.Shoot());
    ai.startRoutine(ai.RotateTowards({5, 0, 5}, 1, 5, false));
    w.h.step(2);
    // Both must really be under way here, or the checks after enabling would pass without proving
    // anything.
    ASSERT_FALSE(ai.attackFinished);
    ASSERT_TRUE(ai.turning);
    ai.gameObject().setActive(false);
    ai.gameObject().setActive(true);
    // Read before any frame runs, so enabling itself must have reset the flags.
    EXPECT_TRUE(ai.attackFinished);
    EXPECT_FALSE(ai.turning);
    ai.GoToPosition({0, 0, 8}, true);
    w.h.stepSeconds(3);
    // The order is to z = 8. An NPC still waiting for its shot or its turn would be standing near
    // 0.
    EXPECT_GT(ai.transform().position().z, 4);
}

TEST(NpcSetup, DataFilesCannotAuthorSpawned) {
    NpcWorld w;
    engine::LoadResult r;
    auto t = w.h.templateFromJson(R"({"name": "Enemy", "components": [{"type": "AI", "spawned": true}]})", "Enemy.json", &r);
    EXPECT_FALSE(t);
    // The error has to name both the file and the JSON path of the refused field, so that whoever
    // wrote the data can find it.
    EXPECT_NE(r.message().find("Enemy.json: /components/0/spawned"), std::string::npos) << r.message();
}

}  // namespace
