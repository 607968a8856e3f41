#pragma once
// A mission's difficulty from its number: each value moves from its first-mission end to its
// final end as the mission number nears the value's threshold mission, then stays there.
//
// Progress towards an int threshold A at mission L is (L - 1) / (A - 1) for A of 2 or more, and
// 1 (the final end from mission 1 on) for A of 1 or less; the countdown's threshold is a float
// with the same rule above 1.0. Interpolation clamps the progress to [0, 1]. Counts are rounded
// to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
namespace game {

float ProgressToLevel(int level, int thresholdLevel);
float ProgressToLevel(int level, float thresholdLevel);

// The designer's difficulty values (LevelManager's `difficulty`): each pair is the first mission's
// end and the final end, and the mission from which the final one holds.
struct DifficultySettings {
    int minEnemiesToSpawnPerTrigger = 0, maxEnemiesToSpawnPerTrigger = 0, maxEnemiesPerTriggerAtLevel = 0;
    int minSpawnPointsPerTrigger = 0, maxSpawnPointsPerTrigger = 0, maxSpawnPointsPerTriggerAtLevel = 0;
    float maxSpawnDelay = 0, minSpawnDelay = 0;  // seconds between two spawns, first and final
    int minSpawnDelayAtLevel = 0;
    float maxTimeForBombExplosion = 0, minTimeForBombExplosion = 0;  // countdown seconds, first and final
    float minTimeForBombExplosionAtLevel = 0;  // a float, unlike the other thresholds

    template <class V>
    static void fields(V&& v) {
        using S = DifficultySettings;
        v("minEnemiesToSpawnPerTrigger", &S::minEnemiesToSpawnPerTrigger);
        v("maxEnemiesToSpawnPerTrigger", &S::maxEnemiesToSpawnPerTrigger);
        v("maxEnemiesPerTriggerAtLevel", &S::maxEnemiesPerTriggerAtLevel);
        v("minSpawnPointsPerTrigger", &S::minSpawnPointsPerTrigger);
        v("maxSpawnPointsPerTrigger", &S::maxSpawnPointsPerTrigger);
        v("maxSpawnPointsPerTriggerAtLevel", &S::maxSpawnPointsPerTriggerAtLevel);
        v("maxSpawnDelay", &S::maxSpawnDelay);
        v("minSpawnDelay", &S::minSpawnDelay);
        v("minSpawnDelayAtLevel", &S::minSpawnDelayAtLevel);
        v("maxTimeForBombExplosion", &S::maxTimeForBombExplosion);
        v("minTimeForBombExplosion", &S::minTimeForBombExplosion);
        v("minTimeForBombExplosionAtLevel", &S::minTimeForBombExplosionAtLevel);
    }
};

struct Difficulty {
    int totalEnemiesToSpawnPerTrigger = 0;
    int spawnPointsPerTrigger = 0;
    float enemySpawnDelay = 0;        // seconds between two spawns of a wave; shrinks
    float timeAfterBombExplodes = 0;  // the countdown, seconds; shrinks
};

Difficulty DeriveDifficulty(const DifficultySettings& s, int level);

}  // namespace game
