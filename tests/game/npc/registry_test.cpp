// The NPC registry: target choice by faction and distance, the sneak modifier, stale and dead
// entries, and the player's move order to followers.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// The player at the origin and NPCs that start no behaviour (no navigation mesh here): the
// registry's choice alone is under test.
struct Choice : NpcWorld {
    Choice() {
        arena("", false);
        spawnPlayer();
        h.step(2);
    }
    game::AI& npc(Vec3 at, int faction, const std::string& more = "") {
        std::string f = "\"factionNum\": " + std::to_string(faction);
        return spawnNpc(at, more.empty() ? f : f + ", " + more, 0, "", kSpawned);
    }
    Vec3 playerPos() { return playerBody().position(); }
    void choose(game::AI& me) {
        registry->FindClosestTarget(&me.gameObject(), &me, me.transform().position(), me.attackRangeAmt, me.role.factionNum);
    }
};

TEST(NpcRegistry, FactionTable) {
    struct Case {
        int mine, theirs;
        bool may;
    };
    const Case cases[] = {{1, 1, false}, {1, 2, true},  {1, 3, true},  {2, 1, true},  {2, 2, false}, {2, 3, true},
                          {3, 1, true},  {3, 2, true},  {3, 3, false}, {0, 2, false}, {4, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(game::NPCRegistry::MayTarget(game::Faction(c.mine), game::Faction(c.theirs)), c.may) << c.mine << " -> " << c.theirs;
}

TEST(NpcRegistry, HostileChoosesTheNearerOfAFriendlyNpcAndThePlayer) {
    for (bool npcNearer : {true, false}) {
        SCOPED_TRACE(npcNearer ? "npc at 5, player at 10" : "npc at 10, player at 5");
        Choice w;
        const Vec3 p = w.playerPos();
        game::AI& me = w.npc(p + Vec3(0, 0, npcNearer ? 10 : 5), 2);
        game::AI& friendly = w.npc(p + Vec3(0, 0, 15), 1);
        w.h.step(1);  // both register on their first frame
        ASSERT_EQ(w.registry->Npcs.size(), 2u);
        w.choose(me);
        if (npcNearer) {
            EXPECT_EQ(me.TargetAIComponent.get(), &friendly);
            EXPECT_EQ(me.target.get(), &friendly.transform());
            EXPECT_FLOAT_EQ(me.targetEyeHeight, friendly.combat.eyeHeight);
            EXPECT_EQ(me.lastVisibleTargetPosition, friendly.transform().position() + Vec3(0, friendly.combat.eyeHeight, 0));
        } else {
            EXPECT_EQ(me.target.get(), &w.playerBody());
            EXPECT_FALSE(me.TargetAIComponent);
            EXPECT_NEAR(me.targetEyeHeight, 0.25f * w.walker().capsule->height(), 1e-5f);
        }
    }
}

TEST(NpcRegistry, FriendlyAmongFriendsAndThePlayerKeepsItsTarget) {
    Choice w;
    game::AI& me = w.npc(w.playerPos() + Vec3(0, 0, 8), 1);
    w.npc(w.playerPos() + Vec3(2, 0, 8), 1);
    w.h.step(1);
    w.choose(me);
    EXPECT_FALSE(me.target);  // a fresh NPC: none
    engine::GameObject& somewhere = w.h.world().createObject("Somewhere");
    me.target = &somewhere.transform();
    w.choose(me);
    EXPECT_EQ(me.target.get(), &somewhere.transform());
}

TEST(NpcRegistry, CrouchingPlayerIsChosenOnlyOnceHeard) {
    Choice w;
    game::AI& me = w.npc(w.playerPos() + Vec3(0, 0, 20), 2, "\"attackRange\": 30, \"sneakRangeMod\": 0.4");
    w.h.step(1);
    w.walker().crouched = true;
    w.choose(me);
    EXPECT_FALSE(me.target);  // 20 is not below 0.4 x 30
    EXPECT_FLOAT_EQ(w.registry->playerDistMod, 12);
    me.heardPlayer = true;
    w.choose(me);
    EXPECT_EQ(me.target.get(), &w.playerBody());
    // Standing, the same player is noticed without being heard.
    me.heardPlayer = false;
    me.target.reset();
    w.walker().crouched = false;
    w.choose(me);
    EXPECT_EQ(me.target.get(), &w.playerBody());
}

TEST(NpcRegistry, OfTwoHostilesAtTheSameDistanceTheFirstRegisteredWins) {
    Choice w;
    const Vec3 at = w.playerPos() + Vec3(0, 0, 30);  // the player is out of range
    game::AI& me = w.npc(at, 1);
    game::AI& first = w.npc(at + Vec3(5, 0, 0), 2);
    game::AI& second = w.npc(at + Vec3(-5, 0, 0), 3);
    w.h.step(1);
    ASSERT_EQ(w.registry->Npcs[1].get(), &first);
    w.choose(me);
    EXPECT_EQ(me.TargetAIComponent.get(), &first);
    // The later one wins only when strictly nearer.
    second.transform().setPosition(at + Vec3(-4.9f, 0, 0));
    w.choose(me);
    EXPECT_EQ(me.TargetAIComponent.get(), &second);
}

TEST(NpcRegistry, HuntingNpcChoosesThePlayerWhateverItsFactionAndDistance) {
    Choice w;
    game::AI& me = w.npc(w.playerPos() + Vec3(0, 0, 25), 1, "\"attackRange\": 5");
    w.npc(w.playerPos() + Vec3(0, 0, 27), 2);
    w.h.step(1);
    me.role.huntPlayer = true;
    w.choose(me);
    EXPECT_EQ(me.target.get(), &w.playerBody());
}

// Entries whose NPC is gone (removed by the spawn chance, never unregistered) are skipped, and
// so is an NPC that died without a dead body.
TEST(NpcRegistry, GoneAndDeadEntriesAreSkipped) {
    Choice w;
    const Vec3 at = w.playerPos() + Vec3(0, 0, 40);
    game::AI& me = w.npc(at, 2);
    game::AI& gone = w.npc(at + Vec3(1, 0, 0), 1);
    game::AI& dead = w.npc(at + Vec3(2, 0, 0), 1);
    game::AI& alive = w.npc(at + Vec3(3, 0, 0), 1);
    w.h.step(1);
    ASSERT_EQ(w.registry->Npcs.size(), 4u);
    w.h.world().destroy(gone.gameObject());
    dead.CharacterDamageComponent->hitPoints = 0;
    w.h.step(1);
    EXPECT_EQ(w.registry->Npcs.size(), 4u);  // nothing prunes the list
    w.choose(me);
    EXPECT_EQ(me.TargetAIComponent.get(), &alive);
}

TEST(NpcRegistry, MoveOrderSendsFollowersAndTheFirstWithARepliesAnswers) {
    Choice w;
    auto clip = engine::AudioClip::tone(440, 0.2f);
    const Vec3 at = w.playerPos() + Vec3(0, 0, 5);
    game::AI& silent = w.npc(at, 1, "\"followPlayer\": true");
    game::AI& speaker = w.npc(at + Vec3(1, 0, 0), 1, "\"followPlayer\": true");
    game::AI& second = w.npc(at + Vec3(2, 0, 0), 1, "\"followPlayer\": true");
    game::AI& leader = w.npc(at + Vec3(3, 0, 0), 1, "\"followPlayer\": true, \"leadPlayer\": true");
    game::AI& standing = w.npc(at + Vec3(4, 0, 0), 1);
    game::AI& enemy = w.npc(at + Vec3(5, 0, 0), 2, "\"followPlayer\": true");
    speaker.voice.moveToFx1 = speaker.voice.moveToFx2 = clip;
    second.voice.moveToFx1 = second.voice.moveToFx2 = clip;
    w.h.step(1);
    const Vec3 point{7, 0, 9};
    w.registry->MoveFolowingNpcs(point);
    for (game::AI* f : {&silent, &speaker, &second}) {
        EXPECT_TRUE(f->orderedMove);
        EXPECT_FALSE(f->route.followPlayer);
        EXPECT_EQ(f->startPosition, point);
        EXPECT_TRUE(f->cancelRotate);
    }
    for (game::AI* f : {&leader, &standing, &enemy}) EXPECT_FALSE(f->orderedMove);
    EXPECT_TRUE(leader.route.followPlayer);
    EXPECT_TRUE(speaker.vocalFx->isPlaying());
    EXPECT_FLOAT_EQ(speaker.vocalFx->spatialBlend, 0);
    EXPECT_FALSE(second.vocalFx->isPlaying());
    // A follower under an order is moved again by the next one.
    w.registry->MoveFolowingNpcs(point + Vec3(1, 0, 0));
    EXPECT_EQ(silent.startPosition, point + Vec3(1, 0, 0));
}

}  // namespace
