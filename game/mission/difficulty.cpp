/*
 * Turns a mission number into the values a mission is played with. DeriveDifficulty blends each
 * pair of settings by a progress of its own, which ProgressToLevel takes from an exponential
 * curve, and then applies a rotating extra to late missions. Nothing is stored, so the same
 * settings and mission give the same result.
 */
#include "game/mission/difficulty.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace game {

namespace math = engine::math;

namespace {
// 1 - 4^(-(L - 1) / (A - 1)) for a threshold A above 1, in [0, 1).
float eased(double level, double threshold) {
    // Missions below 1 count as 1, giving progress 0. With a threshold of 11, mission 6 gives 1 -
    // 4^-0.5 = 0.5, mission 11 gives 0.75 and mission 21 about 0.94.
    const double steps = std::max(level, 1.0) - 1;
    return float(1 - std::pow(4.0, -steps / (threshold - 1)));
}
}  // namespace

float ProgressToLevel(int level, int thresholdLevel) {
    // A threshold of 1 would divide by zero in eased.
    if (thresholdLevel < 2) return 1;
    return eased(level, thresholdLevel);
}

float ProgressToLevel(int level, float thresholdLevel) {
    // Written as a negation so that a NaN threshold also ends up here.
    if (!(thresholdLevel > 1.f)) return 1;
    return eased(level, thresholdLevel);
}

Difficulty DeriveDifficulty(const DifficultySettings& s, int level) {
    Difficulty d;
    d.totalEnemiesToSpawnPerTrigger =
        math::roundToInt(math::lerp(float(s.minEnemiesToSpawnPerTrigger), float(s.maxEnemiesToSpawnPerTrigger),
                                    ProgressToLevel(level, s.maxEnemiesPerTriggerAtLevel)));
    d.spawnPointsPerTrigger =
        math::roundToInt(math::lerp(float(s.minSpawnPointsPerTrigger), float(s.maxSpawnPointsPerTrigger),
                                    ProgressToLevel(level, s.maxSpawnPointsPerTriggerAtLevel)));
    d.enemySpawnDelay = math::lerp(s.maxSpawnDelay, s.minSpawnDelay, ProgressToLevel(level, s.minSpawnDelayAtLevel));
    d.timeAfterBombExplodes = math::lerp(s.maxTimeForBombExplosion, s.minTimeForBombExplosion,
                                         ProgressToLevel(level, s.minTimeForBombExplosionAtLevel));
    d.enemyDamageScale = math::lerp(s.minEnemyDamageScale, s.maxEnemyDamageScale,
                                    ProgressToLevel(level, s.maxEnemyDamageScaleAtLevel));
    // Past the curve's end, each mission hardens one thing more, in turn.
    if (level > kVarietyFrom) {
        // Applied after blending, so these steps can carry a value past its final setting.
        switch (level % 3) {
            case 0: d.enemySpawnDelay *= 0.8f; break;
            case 1: ++d.spawnPointsPerTrigger; break;
            default: d.timeAfterBombExplodes *= 0.9f; break;
        }
    }
    return d;
}

}  // namespace game
