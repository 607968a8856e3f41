/*
 * Turns a mission number into counts, a spawn delay and a countdown by interpolating between two
 * ends. ProgressToLevel gives the fraction of the way and DeriveDifficulty applies it value by
 * value, with no state kept between calls.
 */
#include "game/mission/difficulty.h"

#include "engine/core/math.h"

namespace game {

namespace math = engine::math;

float ProgressToLevel(int level, int thresholdLevel) {
    // Also keeps a threshold of 1 from dividing by zero.
    if (thresholdLevel < 2) return 1;
    // Mission 4 with threshold 11 gives 3 / 10 = 0.3. Past the threshold the result exceeds 1, and
    // lerp does the clamping.
    return float(double(level - 1) / double(thresholdLevel - 1));
}

float ProgressToLevel(int level, float thresholdLevel) {
    // Written as a negation so that a NaN threshold also gives 1.
    if (!(thresholdLevel > 1.f)) return 1;
    return float((double(level) - 1) / (double(thresholdLevel) - 1));
}

Difficulty DeriveDifficulty(const DifficultySettings& s, int level) {
    Difficulty d;
    // With ends 3 and 8 and progress 0.3, lerp gives 4.5, which rounds to 4.
    d.totalEnemiesToSpawnPerTrigger =
        math::roundToInt(math::lerp(float(s.minEnemiesToSpawnPerTrigger), float(s.maxEnemiesToSpawnPerTrigger),
                                    ProgressToLevel(level, s.maxEnemiesPerTriggerAtLevel)));
    d.spawnPointsPerTrigger =
        math::roundToInt(math::lerp(float(s.minSpawnPointsPerTrigger), float(s.maxSpawnPointsPerTrigger),
                                    ProgressToLevel(level, s.maxSpawnPointsPerTriggerAtLevel)));
    // The larger end comes first because the delay shrinks: from 5 to 1 at progress 0.25 gives 4.
    d.enemySpawnDelay = math::lerp(s.maxSpawnDelay, s.minSpawnDelay, ProgressToLevel(level, s.minSpawnDelayAtLevel));
    d.timeAfterBombExplodes = math::lerp(s.maxTimeForBombExplosion, s.minTimeForBombExplosion,
                                         ProgressToLevel(level, s.minTimeForBombExplosionAtLevel));
    return d;
}

}  // namespace game
