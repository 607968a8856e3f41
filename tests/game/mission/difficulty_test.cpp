// The difficulty of a mission from its number: the first mission's end, three quarters of the
// way at the threshold and still rising after, the turns past the twentieth mission, the
// soldiers' damage, rounding halves to even, thresholds of 1 or less.
#include <gtest/gtest.h>

#include <cmath>

#include "game/mission/difficulty.h"

namespace {

using game::DeriveDifficulty;
using game::DifficultySettings;

// Enemies and spawn points rise with the mission number while the spawn delay and the countdown
// fall, so both directions are covered. Thresholds of 5, 8 and 10 let the values reach their final
// end at different missions.
DifficultySettings town() {
    DifficultySettings s;
    s.minEnemiesToSpawnPerTrigger = 2;
    s.maxEnemiesToSpawnPerTrigger = 6;
    s.maxEnemiesPerTriggerAtLevel = 5;
    s.minSpawnPointsPerTrigger = 1;
    s.maxSpawnPointsPerTrigger = 3;
    s.maxSpawnPointsPerTriggerAtLevel = 8;
    s.maxSpawnDelay = 5;
    s.minSpawnDelay = 1.5f;
    s.minSpawnDelayAtLevel = 10;
    s.maxTimeForBombExplosion = 150;
    s.minTimeForBombExplosion = 60;
    s.minTimeForBombExplosionAtLevel = 10;
    return s;
}

TEST(Difficulty, MissionOneTakesTheFirstEndOfEveryValue) {
    const game::Difficulty d = DeriveDifficulty(town(), 1);
    EXPECT_EQ(d.totalEnemiesToSpawnPerTrigger, 2);
    EXPECT_EQ(d.spawnPointsPerTrigger, 1);
    EXPECT_FLOAT_EQ(d.enemySpawnDelay, 5);
    EXPECT_FLOAT_EQ(d.timeAfterBombExplodes, 150);
}

// Three quarters of the way at the threshold, and closing in after it, never still: the formula
// 1 - 4^(-(L - 1) / (A - 1)).
TEST(Difficulty, ValuesAreThreeQuartersOfTheWayAtTheirThresholdAndKeepRising) {
    struct Case {
        int level, enemies;
    } cases[] = {{3, 4}, {5, 5}, {9, 6}, {40, 6}};  // 2 + 4 × (1 - 4^(-(L - 1) / 4))
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(DeriveDifficulty(town(), c.level).totalEnemiesToSpawnPerTrigger, c.enemies);
    }
    const game::Difficulty ten = DeriveDifficulty(town(), 10);
    EXPECT_FLOAT_EQ(ten.enemySpawnDelay, 5 - 3.5f * 0.75f);
    EXPECT_FLOAT_EQ(ten.timeAfterBombExplodes, 150 - 90 * 0.75f);
    EXPECT_NEAR(DeriveDifficulty(town(), 4).timeAfterBombExplodes, 150 - 90 * (1 - std::pow(4.f, -1.f / 3)), 1e-3f);
    // Every mission up to the twentieth, and well past it, is harder than the one before.
    for (int level = 2; level <= 40; ++level) {
        SCOPED_TRACE(level);
        const game::Difficulty a = DeriveDifficulty(town(), level - 1), b = DeriveDifficulty(town(), level);
        if (level <= game::kVarietyFrom) {
            EXPECT_LT(b.timeAfterBombExplodes, a.timeAfterBombExplodes);
            EXPECT_LT(b.enemySpawnDelay, a.enemySpawnDelay);
        }
        EXPECT_LT(b.timeAfterBombExplodes, 150.f);
        EXPECT_GT(b.timeAfterBombExplodes, 50.f);
    }
}

// The soldiers' damage: as armed unless the data scales it; scaled, it grows like the rest.
TEST(Difficulty, TheSoldiersDamageGrowsFromItsFirstScale) {
    EXPECT_FLOAT_EQ(DeriveDifficulty(town(), 7).enemyDamageScale, 1);
    DifficultySettings s = town();
    s.minEnemyDamageScale = 0.2f;
    s.maxEnemyDamageScale = 1.4f;
    s.maxEnemyDamageScaleAtLevel = 11;
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 1).enemyDamageScale, 0.2f);
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 11).enemyDamageScale, 0.2f + 1.2f * 0.75f);
    EXPECT_LT(DeriveDifficulty(s, 30).enemyDamageScale, 1.4f);
    EXPECT_GT(DeriveDifficulty(s, 30).enemyDamageScale, DeriveDifficulty(s, 20).enemyDamageScale);
}

// Past the twentieth mission the missions take turns: a fifth quicker spawns, one more spawn
// point, a tenth shorter countdown, each on top of the curve.
TEST(Difficulty, PastTheTwentiethMissionEachTakesItsTurnAtSomethingHarder) {
    DifficultySettings s = town();
    auto base = [&](int level) {
        game::Difficulty d = DeriveDifficulty(s, 20);  // the same curve values, without the turn
        const float p = game::ProgressToLevel(level, s.minSpawnDelayAtLevel);
        d.enemySpawnDelay = s.maxSpawnDelay + (s.minSpawnDelay - s.maxSpawnDelay) * p;
        return d;
    };
    const game::Difficulty d21 = DeriveDifficulty(s, 21), d22 = DeriveDifficulty(s, 22), d23 = DeriveDifficulty(s, 23);
    EXPECT_NEAR(d21.enemySpawnDelay, base(21).enemySpawnDelay * 0.8f, 1e-4f);                  // 21: 0
    EXPECT_EQ(d22.spawnPointsPerTrigger, DeriveDifficulty(s, 20).spawnPointsPerTrigger + 1);  // 22: 1
    const float countdown23 =
        s.maxTimeForBombExplosion + (s.minTimeForBombExplosion - s.maxTimeForBombExplosion) *
                                        game::ProgressToLevel(23, s.minTimeForBombExplosionAtLevel);
    EXPECT_NEAR(d23.timeAfterBombExplodes, countdown23 * 0.9f, 1e-3f);  // 23: 2
    EXPECT_EQ(d23.spawnPointsPerTrigger, DeriveDifficulty(s, 20).spawnPointsPerTrigger);
}

TEST(Difficulty, HalvesRoundToTheEvenNeighbour) {
    DifficultySettings s = town();
    s.maxEnemiesPerTriggerAtLevel = 3;  // mission 2 is half way
    s.minEnemiesToSpawnPerTrigger = 2;
    s.maxEnemiesToSpawnPerTrigger = 3;
    // Rounding halves up would give 3 here. The 3.5 below is needed as well, since always rounding
    // halves down would pass this check alone.
    EXPECT_EQ(DeriveDifficulty(s, 2).totalEnemiesToSpawnPerTrigger, 2);  // 2.5
    s.minEnemiesToSpawnPerTrigger = 3;
    s.maxEnemiesToSpawnPerTrigger = 4;
    EXPECT_EQ(DeriveDifficulty(s, 2).totalEnemiesToSpawnPerTrigger, 4);  // 3.5
}

TEST(Difficulty, ThresholdsOfOneOrLessApplyTheFinalEndFromMissionOne) {
    for (int threshold : {1, 0, -3}) {
        SCOPED_TRACE(threshold);
        DifficultySettings s = town();
        s.maxEnemiesPerTriggerAtLevel = threshold;
        s.maxSpawnPointsPerTriggerAtLevel = threshold;
        s.minSpawnDelayAtLevel = threshold;
        s.minTimeForBombExplosionAtLevel = float(threshold);
        const game::Difficulty d = DeriveDifficulty(s, 1);
        EXPECT_EQ(d.totalEnemiesToSpawnPerTrigger, 6);
        EXPECT_EQ(d.spawnPointsPerTrigger, 3);
        EXPECT_FLOAT_EQ(d.enemySpawnDelay, 1.5f);
        EXPECT_FLOAT_EQ(d.timeAfterBombExplodes, 60);
    }
    // The countdown's threshold is a float: at 1.5, mission 2 is two of its spans on (15/16 of
    // the way); mission 1 is the first end, and so is a mission below it.
    DifficultySettings s = town();
    s.minTimeForBombExplosionAtLevel = 1.5f;
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 2).timeAfterBombExplodes, 150 - 90 * (15.f / 16));
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 1).timeAfterBombExplodes, 150);
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, -5).timeAfterBombExplodes, 150);
}

}  // namespace
