// The difficulty of a mission from its number: the first mission's end, the final end from the
// threshold on, clamping, rounding halves to even, thresholds of 1 or less.
#include <gtest/gtest.h>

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

TEST(Difficulty, ValuesMoveTowardsTheirThresholdAndStayThere) {
    struct Case {
        int level, enemies;
    } cases[] = {{3, 4}, {5, 6}, {9, 6}, {40, 6}};  // threshold 5: 2 + 4 × (L - 1) / 4, clamped
    // Mission 3 gives 2 + 4 × 2 / 4 = 4. Mission 9 would give 10 without the clamp, and has to
    // stay at 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(DeriveDifficulty(town(), c.level).totalEnemiesToSpawnPerTrigger, c.enemies);
    }
    const game::Difficulty ten = DeriveDifficulty(town(), 10);
    EXPECT_FLOAT_EQ(ten.enemySpawnDelay, 1.5f);
    EXPECT_FLOAT_EQ(ten.timeAfterBombExplodes, 60);
    // Progress is (4 - 1) / (10 - 1), so 150 loses a third of the 90 s between the two ends.
    EXPECT_FLOAT_EQ(DeriveDifficulty(town(), 4).timeAfterBombExplodes, 120);  // a third of the way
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
    // At mission 1 the formula's numerator is 0: a threshold of 1 would make it 0 / 0, while 0 and
    // -3 would give no progress and so the first end. The final end expected here is therefore a
    // rule of its own, applied before the formula.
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
    // The countdown's threshold is a float: 1.5 at mission 2 is past it (progress 2, clamped).
    DifficultySettings s = town();
    s.minTimeForBombExplosionAtLevel = 1.5f;
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 2).timeAfterBombExplodes, 60);
    // Progress is 0 / 0.5 = 0, so the first end holds. If the threshold were cut to a whole 1, the
    // rule for thresholds of 1 or less would give 60 instead.
    EXPECT_FLOAT_EQ(DeriveDifficulty(s, 1).timeAfterBombExplodes, 150);
}

}  // namespace
