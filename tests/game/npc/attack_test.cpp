// The NPC's weapon (bursts, one shot, receivers, flash and sound) and the attack routine
// (shooting, turning, searching, giving up, hunting, taunts).
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/breakable_object.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// The player at the origin (hard to kill), facing +z.
struct Range : NpcWorld {
    int playerHits = 0;
    float lastDamage = 0;
    explicit Range(const std::string& objects = "", bool nav = true) {
        arena(objects, nav);
        spawnPlayer();
        h.step(2);
        player->hitPoints = 1e6f;
        player->PlayerDamaged.subscribe([this](game::FPSPlayer*) { ++playerHits; });
    }
    Vec3 bodyPoint() { return playerBody().position() + Vec3(0, 0.25f * walker().capsule->height(), 0); }
    void aimAtPlayer(game::AI& ai) {
        ai.target = &playerBody();
        ai.targetEyeHeight = 0.25f * walker().capsule->height();
        ai.lastVisibleTargetPosition = bodyPoint();
    }
    // A hostile NPC `dist` metres ahead of the player, facing it, with no behaviour.
    game::AI& gunman(float dist, const std::string& attack = "", const std::string& ai = "") {
        return spawnNpc({0, 0, dist}, "\"factionNum\": 2" + (ai.empty() ? "" : ", " + ai), 180, attack, kSpawned);
    }
};

TEST(NpcWeapon, BurstsFireTheirShotsAtLeastTheFireRateApart) {
    struct Case {
        int burst, random;
        int minShots, maxShots;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{3, 0, 3, 3}, Case{2, 3, 2, 4}}) {
        SCOPED_TRACE(c.burst * 10 + c.random);
        Range w("", false);
        game::AI& ai = w.gunman(2, "\"burstShots\": " + std::to_string(c.burst) + ", \"randomShots\": " +
                                       std::to_string(c.random) + ", \"inaccuracy\": 0");
        w.aimAtPlayer(ai);
        game::NPCAttack& gun = *ai.NPCAttackComponent;
        std::vector<float> times;
        gun.Fire();
        times.push_back(w.now());
        for (int i = 0; i < 120; ++i) {
            const int before = gun.totalShots;
            w.h.step(1);
            if (gun.totalShots != before) times.push_back(w.now());
        }
        EXPECT_GE(int(times.size()), c.minShots);
        EXPECT_LE(int(times.size()), c.maxShots);
        EXPECT_EQ(w.playerHits, int(times.size()));  // within 2.5 m nothing is scattered
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], gun.fireRate);
        EXPECT_TRUE(gun.doneShooting);
    }
}

TEST(NpcWeapon, ABurstEndsWhenTheTargetIsNoLongerWorthShooting) {
    Range w("", false);
    game::AI& ai = w.gunman(2, "\"burstShots\": 10");
    w.aimAtPlayer(ai);
    ai.NPCAttackComponent->Fire();
    w.h.stepSeconds(0.25f);
    ai.target.reset();
    const int fired = ai.NPCAttackComponent->totalShots;
    w.h.stepSeconds(1);
    EXPECT_EQ(ai.NPCAttackComponent->totalShots, fired);
    EXPECT_LT(fired, 10);
    EXPECT_TRUE(ai.NPCAttackComponent->doneShooting);
}

// Each hit deals [damage, 2 × damage] to the receivers of the hit object's layer.
TEST(NpcWeapon, ShotsReachTheReceiversOfTheHitLayer) {
    Range w(R"(, {"template": "Templates/Props/Crate", "name": "Crate", "position": [-6, 0.5, 2]})", false);
    game::AI& ai = w.gunman(2, "\"damage\": 7, \"inaccuracy\": 0");
    game::NPCAttack& gun = *ai.NPCAttackComponent;
    // The player.
    w.aimAtPlayer(ai);
    const float before = w.player->hitPoints;
    gun.Fire();
    EXPECT_EQ(w.playerHits, 1);
    EXPECT_GE(before - w.player->hitPoints, 7);
    EXPECT_LE(before - w.player->hitPoints, 14);
    // Another NPC, as a shot from an NPC (no headshot, no multiplier).
    game::AI& other = w.spawnNpc({2, 0, 2}, "\"factionNum\": 1", 0, "", kSpawned);
    ai.target = &other.transform();
    ai.TargetAIComponent = &other;
    ai.lastVisibleTargetPosition = other.transform().position() + Vec3(0, 1.0f, 0);
    w.h.stepSeconds(0.2f);
    gun.Fire();
    const float hp = other.CharacterDamageComponent->hitPoints;
    EXPECT_GE(100 - hp, 7);
    EXPECT_LE(100 - hp, 14);
    EXPECT_FALSE(other.headshotReceived);
    // A prop.
    auto* crate = w.h.find<game::BreakableObject>("Crate");
    const float crateHp = crate->hitPoints;
    ai.lastVisibleTargetPosition = crate->transform().position();
    w.h.stepSeconds(0.2f);
    gun.Fire();
    EXPECT_LT(crate->hitPoints, crateHp);
}

TEST(NpcWeapon, FarShotsScatterNearOnesDoNot) {
    for (float dist : {2.f, 20.f}) {
        SCOPED_TRACE(dist);
        Range w("", false);
        game::AI& ai = w.gunman(dist, "\"inaccuracy\": 3");
        w.aimAtPlayer(ai);
        for (int i = 0; i < 20; ++i) {
            ai.NPCAttackComponent->Fire();
            w.h.stepSeconds(0.2f);
        }
        if (dist < 2.5f) EXPECT_EQ(w.playerHits, 20);
        else EXPECT_LT(w.playerHits, 15);
    }
}

TEST(NpcWeapon, MuzzleFlashTracerAndSoundFollowAShot) {
    Range w("", false);
    game::AI& ai = w.gunman(8, "\"fireRate\": 0.2, \"firesnd\": \"Sounds/Combat/RifleShot\"");
    engine::GameObject& flashObj = w.h.world().createObject("Flash", &ai.transform());
    flashObj.transform().setLocalPosition({0.2f, 1.4f, 0.6f});
    auto& flash = flashObj.addComponent<engine::MeshRenderer>();
    flash.setEnabled(false);
    game::NPCAttack& gun = *ai.NPCAttackComponent;
    gun.muzzleFlash = &flash;
    w.aimAtPlayer(ai);
    w.h.step(1);
    gun.Fire();
    EXPECT_EQ(w.h.world().system<engine::Tracers>().segments().size(), 1u);
    EXPECT_TRUE(gun.aSource->isPlaying());
    EXPECT_GE(gun.aSource->pitch, 0.86f);
    w.h.step(1);  // shown on the frame of the shot
    EXPECT_TRUE(flash.enabled());
    w.h.stepSeconds(0.1f);  // gone after a third of the fire rate
    EXPECT_FALSE(flash.enabled());
}

TEST(NpcWeapon, AnUnarmedNpcGoesThroughAShotCycleWithoutFiring) {
    Range w("", false);
    game::AI& ai = w.gunman(5);
    w.h.world().destroyImmediate(*ai.NPCAttackComponent);
    w.aimAtPlayer(ai);
    ai.startRoutine(ai.Shoot());
    w.h.stepSeconds(2);
    EXPECT_TRUE(ai.attackFinished);
    EXPECT_EQ(w.playerHits, 0);
    EXPECT_GT(ai.attackTime, 0);
}

// A hostile NPC on watch with the player in plain view.
struct Engagement : Range {
    game::AI* ai = nullptr;
    explicit Engagement(float yaw, const std::string& fields = "", const std::string& objects = "", float dist = 10)
        : Range(objects) {
        ai = &spawnNpc({0, 0, dist}, "\"factionNum\": 2" + (fields.empty() ? "" : ", " + fields), yaw);
    }
    game::NPCAttack& gun() { return *ai->NPCAttackComponent; }
};

// (The turn's first step runs inside the tick that starts it and takes a third of the angle at
// 60 frames a second: 10 degrees off is still more than 3 after it.)
TEST(NpcAttack, ATargetStraightAheadIsShotAtOnceOneOffAngleIsTurnedToFirst) {
    for (float off : {0.f, 10.f}) {
        SCOPED_TRACE(off);
        Engagement w(180 + off);
        ASSERT_TRUE(w.stepUntil(2.5f, [&] { return w.h.world().scheduler().isRunning(w.ai->attackRoutine()); }));
        const float engagedAt = w.now();
        ASSERT_TRUE(w.stepUntil(3, [&] { return w.gun().totalShots > 0; }));
        const float firstShot = w.now() - engagedAt;
        // Aiming takes delayShootTime; a turn first costs at least one more tick.
        if (off == 0) EXPECT_LT(firstShot, w.ai->combat.delayShootTime + 0.1f);
        else EXPECT_GT(firstShot, w.ai->combat.delayShootTime + 0.25f);
    }
}

TEST(NpcAttack, ATargetAlongAWorldAxisIsTurnedToAndShot) {
    Engagement w(90);  // facing +x, the player straight along -z
    ASSERT_TRUE(w.stepUntil(5, [&] { return w.gun().totalShots > 0; }));
    EXPECT_NEAR(engine::math::angle(w.ai->transform().forward(), Vec3(0, 0, -1)), 0, 3);
}

TEST(NpcAttack, ShotCyclesAreAtLeastTheirLengthAndATickApart) {
    Engagement w(180, "\"shotDuration\": 0, \"useMecanim\": true");
    std::vector<float> starts;
    bool wasFinished = true;
    for (int i = 0; i < 60 * 8; ++i) {
        w.h.step(1);
        if (wasFinished && !w.ai->attackFinished) starts.push_back(w.now());
        wasFinished = w.ai->attackFinished;
    }
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) {
        const float gap = starts[i] - starts[i - 1];
        EXPECT_GE(gap, 0.35f + 0.35f + 0.3f - 0.02f);
        EXPECT_LE(gap, 0.35f + 0.35f + 0.75f + 0.3f + 0.05f);
    }
}

TEST(NpcAttack, ATargetBehindCoverIsSearchedForSixSecondsThenDropped) {
    // The player behind a closed pen the NPC cannot enter: it searches, then gives up.
    const std::string pen = R"(,
        {"name": "Pen N", "position": [0, 2, 3], "components": [{"type": "BoxCollider", "size": [6, 4, 0.4]}]},
        {"name": "Pen S", "position": [0, 2, -3], "components": [{"type": "BoxCollider", "size": [6, 4, 0.4]}]},
        {"name": "Pen E", "position": [3, 2, 0], "components": [{"type": "BoxCollider", "size": [0.4, 4, 6]}]},
        {"name": "Pen W", "position": [-3, 2, 0], "components": [{"type": "BoxCollider", "size": [0.4, 4, 6]}]})";
    Engagement w(180, "", pen);
    auto alert = engine::AudioClip::tone(600, 0.3f);
    w.ai->voice.alertSnds = {alert};
    // It heard a shot: it knows where the player is but cannot see him.
    game::PlayerWeapons::Of(*w.player)->CurrentWeaponBehaviorComponent->shootStartTime = w.now();
    ASSERT_TRUE(w.stepUntil(2.5f, [&] { return w.ai->heardPlayer; }));
    const float heardAt = w.now();
    EXPECT_TRUE(w.ai->alertTaunt);
    w.h.stepSeconds(3);
    EXPECT_TRUE(w.ai->target);  // still searching
    EXPECT_FLOAT_EQ(w.ai->speedAmt, w.ai->movement.runSpeed);
    ASSERT_TRUE(w.stepUntil(5, [&] { return !w.ai->target; }));
    EXPECT_NEAR(w.now() - heardAt, 6, 0.4f);
    EXPECT_FALSE(w.ai->heardPlayer);
    EXPECT_FALSE(w.ai->alertTaunt);  // the next engagement cries out again
    EXPECT_EQ(w.gun().totalShots, 0);
    const Vec3 at = w.ai->transform().position();
    w.h.stepSeconds(0.5f);
    EXPECT_LT(engine::math::distance(at, w.ai->transform().position()), 1.5f);  // stops, then walks home
}

TEST(NpcAttack, ATargetBeyondTheRangeIsDroppedOnTheNextTick) {
    Engagement w(180, "\"attackRange\": 12");
    ASSERT_TRUE(w.stepUntil(3, [&] { return w.h.world().scheduler().isRunning(w.ai->attackRoutine()); }));
    // Once the running shot cycle (if any) is over, the next tick drops him.
    ASSERT_TRUE(w.stepUntil(2, [&] { return w.ai->attackFinished; }));
    w.playerBody().setPosition(w.playerBody().position() + Vec3(0, 0, -10));
    ASSERT_TRUE(w.stepUntil(0.35f, [&] { return !w.ai->target; }));
    EXPECT_FALSE(w.h.world().scheduler().isRunning(w.ai->attackRoutine()));
    EXPECT_FLOAT_EQ(w.ai->speedAmt, w.ai->movement.walkSpeed);
}

TEST(NpcAttack, AHuntingNpcRunsAtThePlayerOnEveryTickAndNeverGivesUp) {
    const std::string wall = R"(, {"name": "Wall", "position": [0, 2, 20], "components": [{"type": "BoxCollider", "size": [16, 4, 0.5]}]})";
    Engagement w(0, "\"huntPlayer\": true, \"runSpeed\": 4", wall, 26);
    float minDist = 100;
    for (int i = 0; i < 60 * 10; ++i) {
        w.h.step(1);
        minDist = std::min(minDist, engine::math::distance(w.ai->transform().position(), w.playerBody().position()));
        ASSERT_TRUE(w.h.world().scheduler().isRunning(w.ai->attackRoutine()));
    }
    EXPECT_LT(minDist, 15);
    EXPECT_EQ(w.ai->target.get(), &w.playerBody());
}

TEST(NpcAttack, TauntsWaitForTheAlertCryAndKeepItsVolume) {
    for (bool withAlert : {false, true}) {
        SCOPED_TRACE(withAlert);
        Engagement w(180, "\"tauntChance\": 1, \"tauntVol\": 0.3, \"alertVol\": 0.9");
        w.ai->lastTauntTime = -10;  // no taunt for a while before
        auto taunt = engine::AudioClip::tone(200, 0.2f), alert = engine::AudioClip::tone(900, 0.2f);
        w.ai->voice.tauntSnds = {taunt};
        if (withAlert) w.ai->voice.alertSnds = {alert};
        ASSERT_TRUE(w.stepUntil(3, [&] { return w.h.world().scheduler().isRunning(w.ai->attackRoutine()); }));
        engine::AudioSource& voice = *w.ai->vocalFx;
        // The first tick: a taunt without alert clips; the alert (positionless) with them.
        EXPECT_FLOAT_EQ(voice.volume, withAlert ? 0.9f : 0.3f);
        EXPECT_FLOAT_EQ(voice.spatialBlend, withAlert ? 0 : 1);
        if (!withAlert) continue;
        // After the alert, taunts come at their own volume, and so does a later reply.
        ASSERT_TRUE(w.stepUntil(3, [&] { return voice.volume == 0.3f; }));
        EXPECT_FLOAT_EQ(voice.spatialBlend, 1);
    }
}

// An NPC that died without a dead body stays standing: its attackers stop shooting at it.
TEST(NpcAttack, ADeadTargetIsNoLongerShot) {
    Range w;
    w.playerBody().setPosition({25, 0.95f, -25});  // out of the way
    game::AI& shooter = w.spawnNpc({0, 0, 0}, "\"factionNum\": 2", 0);
    game::AI& victim = w.spawnNpc({0, 0, 8}, "\"factionNum\": 1", 180, "", kSpawned);
    victim.CharacterDamageComponent->hitPoints = 1e6f;
    ASSERT_TRUE(w.stepUntil(4, [&] { return shooter.NPCAttackComponent->totalShots > 0; }));
    victim.CharacterDamageComponent->hitPoints = 0;  // dead, yet still there and enabled
    w.h.stepSeconds(1.5f);
    const int shots = shooter.NPCAttackComponent->totalShots;
    w.h.stepSeconds(3);
    EXPECT_EQ(shooter.NPCAttackComponent->totalShots, shots);
    EXPECT_FALSE(w.h.world().scheduler().isRunning(shooter.attackRoutine()));
}

}  // namespace
