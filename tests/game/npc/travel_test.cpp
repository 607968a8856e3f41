// Watch, patrol and travel: route stepping, patrols on real routes, commanded moves, following
// the player, the player's uses, and the range after a hit.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/scenery/waypoint_group.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// A route of `n` waypoints 8 m apart along +x at z = 10, its NPC starting near the first.
struct Route : NpcWorld {
    game::WaypointGroup* group = nullptr;
    explicit Route(int n) {
        std::string kids;
        for (int i = 0; i < n; ++i)
            kids += std::string(i ? ", " : "") + R"({"name": "W)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(-12 + 8 * i) + ", 0, 10]}";
        arena(R"(, {"name": "Route", "components": [{"type": "WaypointGroup"}], "children": [)" + kids + "]}");
        group = h.find<game::WaypointGroup>("Route");
    }
    game::AI& guard(const std::string& fields = "", const std::function<void(game::AI&)>& more = {}) {
        return spawnNpc({-14, 0, 8}, fields, 90, "", [&](game::AI& a) {
            a.route.waypointGroup = group;
            if (more) more(a);
        });
    }
    int indexOf(game::AI& ai) { return group->IndexOf(ai.curWayPoint.get()); }
    // Steps `seconds`, recording each new waypoint the NPC heads for.
    std::vector<int> visits(game::AI& ai, float seconds) {
        std::vector<int> out{indexOf(ai)};
        for (int i = 0; i < int(seconds / h.frameTime()); ++i) {
            h.step(1);
            if (indexOf(ai) != out.back()) out.push_back(indexOf(ai));
        }
        return out;
    }
};

TEST(NpcRoute, SteppingWalksTheRouteBackAndForth) {
    Route w(4);
    game::AI& ai = w.guard("", kSpawned);
    std::vector<int> order{0};
    for (int i = 0; i < 9; ++i) order.push_back(w.group->IndexOf(ai.PickNextWaypoint(nullptr, order.back())));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
    // A waypoint no longer on the route (index -1) walking forwards goes on with the first.
    ai.countBackwards = false;
    EXPECT_EQ(ai.PickNextWaypoint(nullptr, -1), w.group->At(0));
}

TEST(NpcRoute, APatrolWalksTheRouteBackAndForth) {
    Route w(3);
    w.spawnPlayer({0, 0, -25});
    game::AI& ai = w.guard("\"walkSpeed\": 3, \"runSpeed\": 5");
    std::vector<int> seen = w.visits(ai, 15);
    ASSERT_GE(seen.size(), 6u);
    seen.resize(6);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 0, 1}));
    EXPECT_FLOAT_EQ(ai.speedAmt, 3);
}

TEST(NpcRoute, PatrolOnceStandsWatchAtTheLastWaypoint) {
    Route w(3);
    game::AI& ai = w.guard("\"walkSpeed\": 3, \"patrolOnce\": true");
    EXPECT_EQ(w.visits(ai, 16), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ai.startPosition, w.group->At(2)->position());
    const Vec3 at = ai.transform().position();
    w.h.stepSeconds(3);
    EXPECT_LT(engine::math::distance(ai.transform().position(), at), 0.3f);
    EXPECT_LT(ai.stepInterval, 0);  // standing
}

TEST(NpcRoute, AOneWaypointRouteIsWalkedToThenWatched) {
    Route w(1);
    game::AI& ai = w.guard();
    ASSERT_TRUE(w.stepUntil(6, [&] { return !ai.curWayPoint || ai.speedAmt == 0; }));
    w.h.stepSeconds(1);
    EXPECT_LT(engine::math::distance(ai.transform().position(), w.group->At(0)->position()), ai.movement.pickNextDestDist);
    EXPECT_EQ(ai.startPosition, w.group->At(0)->position());
    EXPECT_LT(ai.stepInterval, 0);
}

// Reaching a waypoint picks the next one, but that tick still heads for the one reached: the
// new destination comes with the next tick.
TEST(NpcRoute, TheNextWaypointIsHeadedForFromTheFollowingTick) {
    Route w(3);
    game::AI& ai = w.guard("\"walkSpeed\": 3");
    ASSERT_TRUE(w.stepUntil(10, [&] { return w.indexOf(ai) == 1; }));
    EXPECT_EQ(ai.agent->destination().x, w.group->At(0)->position().x);
    w.h.stepSeconds(0.32f);
    EXPECT_EQ(ai.agent->destination().x, w.group->At(1)->position().x);
}

TEST(NpcRoute, ASpawnedNpcRunsToItsFirstWaypointAndWalksTheRest) {
    for (bool spawned : {true, false}) {
        SCOPED_TRACE(spawned);
        Route w(3);
        game::AI& ai = w.guard("\"walkOnPatrol\": false, \"walkSpeed\": 2, \"runSpeed\": 5", [&](game::AI& a) {
            a.spawned = spawned;
        });
        if (spawned) ai.SpawnNPC();  // its spawner starts it
        ASSERT_TRUE(w.stepUntil(10, [&] { return w.indexOf(ai) == 1; }));
        w.h.stepSeconds(0.35f);
        EXPECT_EQ(ai.route.walkOnPatrol, spawned);
        EXPECT_FLOAT_EQ(ai.speedAmt, spawned ? 2 : 5);
    }
}

TEST(NpcRoute, ACommandedMoveDuringAPatrolRunsThereAndStandsWatch) {
    Route w(3);
    game::AI& ai = w.guard("\"walkSpeed\": 1");
    w.h.stepSeconds(1);
    const Vec3 point{0, 0, -10};
    ai.GoToPosition(point, true);
    w.h.stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.movement.runSpeed);
    ASSERT_TRUE(w.stepUntil(10, [&] { return engine::math::distance(ai.transform().position(), point) < 2.5f; }));
    w.h.stepSeconds(3);
    EXPECT_LT(engine::math::distance(ai.transform().position(), point), 2.5f);
    EXPECT_LT(ai.stepInterval, 0);
    // Watching now: a waypoint reached later would not move it on.
    const Vec3 at = ai.transform().position();
    w.h.stepSeconds(2);
    EXPECT_LT(engine::math::distance(ai.transform().position(), at), 0.2f);
}

TEST(NpcWatch, AfterAShotTheNpcKeepsStillForTwoSeconds) {
    NpcWorld w;
    w.arena();
    game::AI& ai = w.spawnNpc({0, 0, 0});
    w.h.step(2);
    ai.attackTime = w.now() + 2;  // as after a shot
    ai.GoToPosition({0, 0, 10}, true);
    w.h.stepSeconds(1.8f);
    EXPECT_LT(ai.transform().position().z, 0.2f);
    w.h.stepSeconds(1.5f);
    EXPECT_GT(ai.transform().position().z, 1);
}

TEST(NpcWatch, AHitWidensTheRangeSixFoldForSixSeconds) {
    NpcWorld w;
    w.arena();
    game::AI& ai = w.spawnNpc({0, 0, 0}, "\"attackRange\": 20");
    w.h.step(2);
    ai.attackedTime = w.now();
    w.h.stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(ai.attackRangeAmt, 120);
    w.h.stepSeconds(6);
    EXPECT_FLOAT_EQ(ai.attackRangeAmt, 20);
}

// A follower runs when more than twice its arrival radius behind, keeps running for 2 s after
// the last tick on which it was that far, then walks; within the radius it halts.
TEST(NpcWatch, AFollowerRunsWalksAndHaltsByDistance) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    w.h.step(2);
    game::AI& ai = w.spawnNpc({0, 0, -6}, "\"factionNum\": 1, \"followPlayer\": true, \"runSpeed\": 3, \"walkSpeed\": 1");
    w.h.stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(ai.speedAmt, 3);
    // Keep the player 4 m ahead of it: no longer far, but still running for 2 s.
    auto keepAhead = [&](float d) {
        engine::Vec3 p = ai.transform().position() + Vec3(0, 0.95f, d);
        w.playerBody().setPosition(p);
        w.player->FPSWalkerComponent->body->setVelocity(Vec3(0.f));
    };
    ASSERT_TRUE(w.stepUntil(3, [&] {
        keepAhead(4);
        return w.now() > ai.lastRunTime + 0.3f;
    }));
    const float ranUntil = ai.lastRunTime;
    while (w.now() < ranUntil + 1.9f) {
        keepAhead(4);
        w.h.step(1);
        ASSERT_FLOAT_EQ(ai.speedAmt, 3);
    }
    for (int i = 0; i < 30; ++i) {
        keepAhead(4);
        w.h.step(1);
    }
    EXPECT_FLOAT_EQ(ai.speedAmt, 1);
    for (int i = 0; i < 30; ++i) {
        keepAhead(1.5f);
        w.h.step(1);
    }
    EXPECT_FLOAT_EQ(ai.speedAmt, 0);
    EXPECT_LT(ai.stepInterval, 0);
}

TEST(NpcCommand, UsingAFriendTogglesFollowingOncePerHalfSecondAndRepliesJoke) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    auto follow = engine::AudioClip::tone(300, 0.2f), stay = engine::AudioClip::tone(500, 0.2f),
         joke = engine::AudioClip::tone(700, 1.f);
    game::AI& ai = w.spawnNpc({0, 0, 3}, "\"factionNum\": 1, \"followOnUse\": true, \"jokeActivate\": 3", 0, "",
                              [&](game::AI& a) {
                                  a.voice.followFx1 = a.voice.followFx2 = follow;
                                  a.voice.stayFx1 = a.voice.stayFx2 = stay;
                                  a.voice.jokeFx = joke;
                              });
    w.h.stepSeconds(1);
    ai.CommandNPC();
    EXPECT_TRUE(ai.route.followPlayer);
    EXPECT_TRUE(ai.vocalFx->isPlaying());
    EXPECT_TRUE(ai.turning);  // turns to the player
    w.h.stepSeconds(0.2f);
    ai.CommandNPC();  // within 0.5 s: no toggle
    EXPECT_TRUE(ai.route.followPlayer);
    w.h.stepSeconds(0.6f);
    ai.CommandNPC();
    EXPECT_FALSE(ai.route.followPlayer);
    EXPECT_EQ(ai.startPosition, ai.transform().position());
    // Rapid uses: the fourth in a row (more than jokeActivate) tells the joke.
    w.h.stepSeconds(1);
    ai.jokeCount = 0;
    for (int i = 0; i < 4; ++i) {
        ai.CommandNPC();
        w.h.stepSeconds(0.1f);
    }
    EXPECT_EQ(ai.jokeCount, 0);
    EXPECT_NEAR(ai.jokePlaying, w.now() - 0.1f, 0.02f);
    // A hostile NPC does not answer uses.
    game::AI& enemy = w.spawnNpc({3, 0, 3}, "\"factionNum\": 2, \"followOnUse\": true");
    enemy.CommandNPC();
    EXPECT_FALSE(enemy.route.followPlayer);
}

}  // namespace
