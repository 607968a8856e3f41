// Perception: the grace period, hearing the player's shots, peeking, the blind back, the sight
// cast, hearing fights, and targets that are gone.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/box_collider.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// The player at the origin; NPCs start no behaviour, so CanSeeTarget is called by the test.
struct Sight : NpcWorld {
    explicit Sight(const std::string& objects = "") {
        arena(objects, false);
        spawnPlayer();
        h.stepSeconds(1.2f);  // past the grace period of an NPC that never spawned (spawnTime 0)
    }
    // A hostile NPC `dist` metres from the player along +z, facing it (or away).
    game::AI& hostile(float dist, bool facingPlayer = true, const std::string& more = "") {
        std::string f = "\"factionNum\": 2";
        return spawnNpc({0, 0, dist}, more.empty() ? f : f + ", " + more, facingPlayer ? 180.f : 0.f, "", kSpawned);
    }
    game::WeaponBehavior& weapon() { return *game::PlayerWeapons::Of(*player)->CurrentWeaponBehaviorComponent; }
    void targetPlayer(game::AI& ai) {
        ai.target = &playerBody();
        ai.targetEyeHeight = 0.25f * walker().capsule->height();
    }
};

TEST(NpcPerception, NothingIsSeenInTheFirstSecondAfterSpawning) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    w.h.step(2);
    game::AI& ai = w.spawnNpc({0, 0, 8}, "\"factionNum\": 2", 180);
    const float spawnedAt = w.now();
    EXPECT_FLOAT_EQ(ai.spawnTime, spawnedAt);
    while (w.now() < spawnedAt + 0.95f) {
        w.h.step(1);
        ASSERT_FALSE(ai.targetVisible);
        ASSERT_FALSE(w.h.world().scheduler().isRunning(ai.attackRoutine()));
    }
    EXPECT_EQ(ai.target.get(), &w.playerBody());  // chosen by the registry, not yet seen
    EXPECT_TRUE(w.stepUntil(0.7f, [&] { return ai.targetVisible; }));
    EXPECT_TRUE(w.h.world().scheduler().isRunning(ai.attackRoutine()));
}

TEST(NpcPerception, HearingThePlayersShots) {
    struct Case {
        const char* name;
        float distance, firedAgo, sinceLanding;
        bool silenced, hears;
    };
    const Case cases[] = {
        {"20 m away, 1.5 s ago", 20, 1.5f, 100, false, true},
        {"silenced weapon", 20, 1.5f, 100, true, false},
        {"2.5 s ago", 20, 2.5f, 100, false, false},
        {"beyond the listening range", 31, 1.5f, 100, false, false},
        {"just after a landing", 20, 1.5f, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wall between them: hearing needs no sight.
        Sight w(R"(, {"name": "Wall", "position": [0, 2, 4], "components": [{"type": "BoxCollider", "size": [6, 4, 0.5]}]})");
        game::AI& ai = w.hostile(c.distance, true, "\"listenRange\": 30");
        w.weapon().shootStartTime = w.now() - c.firedAgo;
        w.weapon().silentShots = c.silenced;
        w.walker().dropTime = w.now() - c.sinceLanding;
        ai.CanSeeTarget();
        EXPECT_EQ(ai.heardPlayer, c.hears);
        if (c.hears) {
            EXPECT_EQ(ai.target.get(), &w.playerBody());
            EXPECT_FLOAT_EQ(ai.timeout, w.now() + 6);
            EXPECT_FALSE(ai.targetVisible);  // no sight test on the tick that heard
            EXPECT_EQ(ai.WeaponBehaviorComponent.get(), &w.weapon());
        } else {
            EXPECT_FALSE(ai.target);
        }
    }
}

TEST(NpcPerception, AFriendlyNpcIgnoresThePlayerButSeesNpcTargets) {
    Sight w;
    game::AI& friendly = w.spawnNpc({0, 0, 10}, "\"factionNum\": 1", 180, "", kSpawned);
    w.weapon().shootStartTime = w.now() - 0.5f;
    friendly.CanSeeTarget();
    EXPECT_FALSE(friendly.heardPlayer);
    EXPECT_FALSE(friendly.target);
    game::AI& enemy = w.spawnNpc({3, 0, 2}, "\"factionNum\": 2", 0, "", kSpawned);
    friendly.target = &enemy.transform();
    friendly.TargetAIComponent = &enemy;
    friendly.targetEyeHeight = enemy.combat.eyeHeight;
    friendly.CanSeeTarget();
    EXPECT_TRUE(friendly.targetVisible);
    // Once the player has wounded it, it hears him too.
    friendly.target.reset();
    friendly.TargetAIComponent.reset();
    friendly.playerAttacked = true;
    friendly.CanSeeTarget();
    EXPECT_TRUE(friendly.heardPlayer);
}

TEST(NpcPerception, ARecentlyShotNpcAimsAtThePeekingHead) {
    Sight w;
    game::AI& ai = w.hostile(10);
    w.targetPlayer(ai);
    ai.attackedTime = w.now() - 3;
    engine::Transform& lean = w.walker().leanObj->transform();
    w.walker().leanAmt = 1;
    w.h.step(3);  // the head leans out of the body (and physics sees it there)
    ai.CanSeeTarget();
    EXPECT_EQ(ai.target.get(), &lean);
    EXPECT_FLOAT_EQ(ai.targetEyeHeight, 0);
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_TRUE(ai.pursueTarget);
    EXPECT_TRUE(ai.attackHit.collider && ai.attackHit.collider->gameObject().layer() == 20);
    w.walker().leanAmt = 0.05f;  // upright again
    ai.CanSeeTarget();
    EXPECT_EQ(ai.target.get(), &w.playerBody());
    EXPECT_NEAR(ai.targetEyeHeight, 0.25f * w.walker().capsule->height(), 1e-5f);
    // Not shot at lately (and not having heard him): it keeps to the body.
    ai.attackedTime = w.now() - 7;
    w.walker().leanAmt = 0.6f;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.target.get(), &w.playerBody());
    // Within 2 m the body is the target again.
    ai.attackedTime = w.now() - 3;
    ai.CanSeeTarget();
    ASSERT_EQ(ai.target.get(), &lean);
    ai.transform().setPosition(w.playerBody().position() + Vec3(0, -0.95f, 1.2f));
    ai.CanSeeTarget();
    EXPECT_EQ(ai.target.get(), &w.playerBody());
}

TEST(NpcPerception, APlayerBehindAnUnalertedNpcIsSeenOnlyWhenSprintingOrOnceItIsAlerted) {
    struct Case {
        const char* name;
        bool sprinting, heard, hitLately, searching, seen;
    };
    const Case cases[] = {
        {"standing behind", false, false, false, false, false},
        {"sprinting behind", true, false, false, false, true},
        {"heard", false, true, false, false, true},
        {"hit in the last 6 s", false, false, true, false, true},
        {"still searching", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sight w;
        game::AI& ai = w.hostile(8, false);  // looking away from the player
        w.targetPlayer(ai);
        w.walker().sprintActive = c.sprinting;
        ai.heardPlayer = c.heard;
        if (c.hitLately) ai.attackedTime = w.now() - 2;
        if (c.searching) ai.timeout = w.now() + 3;
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetVisible, c.seen);
        EXPECT_EQ(ai.playerIsBehind, !c.seen);
    }
}

// The blind back is a cone behind the facing, wider than the straight line behind: an unalerted
// soldier does not see a standing player about 120 degrees or more off its facing, and does
// see him about 100 degrees off (beside and a little behind).
TEST(NpcPerception, TheBlindBackIsAConeOfAbout117DegreesOffTheFacing) {
    const std::pair<float, bool> cases[] = {{0, true},    {60, true},    {100, true},  {112, true},
                                            {120, false}, {135, false},  {180, false}, {-100, true},
                                            {-120, false}};
    for (auto [off, seen] : cases) {
        SCOPED_TRACE(std::to_string(off) + " degrees off its facing");
        Sight w;
        // At 8 m along +z the player lies at yaw 180 from the soldier.
        game::AI& ai = w.spawnNpc({0, 0, 8}, "\"factionNum\": 2", 180.f - off, "", kSpawned);
        w.targetPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetVisible, seen);
        EXPECT_EQ(ai.playerIsBehind, !seen);
    }
}

TEST(NpcPerception, TheFirstHitThatIsNotOurOwnDecides) {
    // A crate between them; the NPC's own rifle sticks out in front of its eye.
    Sight w(R"(, {"name": "Crate", "position": [0, 1.5, 5], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})");
    game::AI& ai = w.hostile(10);
    engine::GameObject& rifle = w.h.world().createObject("Rifle", &ai.transform());
    rifle.setLayer(13);
    rifle.transform().setLocalPosition({0, 1.6f, 0.5f});
    rifle.addComponent<engine::BoxCollider>().setSize({0.1f, 0.1f, 0.6f});
    w.targetPlayer(ai);
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.sightBlocked);  // the crate, although the player is hit further along the cast
    EXPECT_FALSE(ai.targetVisible);
    ASSERT_GE(ai.hits.size(), 2u);
    w.h.world().destroy(*w.h.find("Crate"));
    w.h.step(1);
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.sightBlocked);  // the rifle is skipped
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_TRUE(ai.attackHit.collider && ai.attackHit.collider->transform().isChildOf(w.playerBody()));
}

TEST(NpcPerception, ATargetBeyondTheRangeIsNeverVisible) {
    Sight w;
    game::AI& ai = w.hostile(20, true, "\"attackRange\": 15");
    w.targetPlayer(ai);
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.sightBlocked);
    ai.attackRangeAmt = 90;  // six times the range, as after a hit
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.targetVisible);
}

TEST(NpcPerception, AnNpcTargetBehindCoverIsHeardWhileItShoots) {
    for (float shotAgo : {1.f, 3.f}) {
        SCOPED_TRACE(shotAgo);
        Sight w(R"(, {"name": "Wall", "position": [0, 2, 20], "components": [{"type": "BoxCollider", "size": [6, 4, 0.5]}]})");
        game::AI& me = w.spawnNpc({0, 0, 15}, "\"factionNum\": 1, \"listenRange\": 30", 0, "", kSpawned);
        game::AI& enemy = w.spawnNpc({0, 0, 25}, "\"factionNum\": 2", 180, "", kSpawned);
        me.target = &enemy.transform();
        me.TargetAIComponent = &enemy;
        me.targetEyeHeight = enemy.combat.eyeHeight;
        enemy.attackTime = w.now() - shotAgo + 2;
        me.CanSeeTarget();
        EXPECT_FALSE(me.targetVisible);
        EXPECT_EQ(me.heardTarget, shotAgo < 2);
        if (shotAgo < 2) EXPECT_FLOAT_EQ(me.timeout, w.now() + 6);
    }
}

// A target that is gone: an NPC switched off, dead (standing, with no dead body), or an object
// switched off. A dead NPC that kept its AI enabled must not be shot at for ever.
TEST(NpcPerception, GoneTargetsAreDropped) {
    for (int how : {0, 1, 2}) {
        SCOPED_TRACE(how);
        Sight w;
        game::AI& me = w.hostile(20);
        game::AI& other = w.spawnNpc({2, 0, 12}, "\"factionNum\": 1", 0, "", kSpawned);
        me.target = &other.transform();
        me.TargetAIComponent = &other;
        me.CanSeeTarget();
        ASSERT_TRUE(me.targetVisible);
        if (how == 0) other.setEnabled(false);
        if (how == 1) other.CharacterDamageComponent->hitPoints = 0;
        if (how == 2) other.gameObject().setActive(false);
        me.CanSeeTarget();
        EXPECT_FALSE(me.target);
        EXPECT_FALSE(me.TargetAIComponent);
        EXPECT_FALSE(me.targetVisible);
    }
}

}  // namespace
