#pragma once
// A mission's difficulty from its number: each value moves from its first-mission end towards
// its final end, three quarters of the way at the value's threshold mission, and keeps closing
// in after it without ever standing still:
//
//   progress(L, A) = 1 - 4^(-(L - 1) / (A - 1))     (0 at mission 1, 0.75 at mission A)
//
// for a threshold A above 1 (an int threshold of 1 or less, or a float one of 1.0 or less, gives
// the final end from mission 1 on); missions below 1 count as mission 1. Counts are rounded to
// the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
//
// Past mission kVarietyFrom the missions take turns in what is harder still: a mission number
// divisible by 3 brings its soldiers a fifth quicker one after another, one leaving 1 one more
// spawn point per wave (soldiers from more sides), one leaving 2 a countdown a tenth shorter.
namespace game {

inline constexpr int kVarietyFrom = 20;

float ProgressToLevel(int level, int thresholdLevel);
float ProgressToLevel(int level, float thresholdLevel);

// The designer's difficulty values (LevelManager's `difficulty`): each pair is the first mission's
// end and the final end, and the mission by which three quarters of the way are gone.
struct DifficultySettings {
    int minEnemiesToSpawnPerTrigger = 0, maxEnemiesToSpawnPerTrigger = 0, maxEnemiesPerTriggerAtLevel = 0;
    int minSpawnPointsPerTrigger = 0, maxSpawnPointsPerTrigger = 0, maxSpawnPointsPerTriggerAtLevel = 0;
    float maxSpawnDelay = 0, minSpawnDelay = 0;  // seconds between two spawns, first and final
    int minSpawnDelayAtLevel = 0;
    float maxTimeForBombExplosion = 0, minTimeForBombExplosion = 0;  // countdown seconds, first and final
    float minTimeForBombExplosionAtLevel = 0;  // a float, unlike the other thresholds
    // The soldiers' hit damage as a factor of their weapon's, first and final (1 and 1: as armed).
    float minEnemyDamageScale = 1, maxEnemyDamageScale = 1;
    int maxEnemyDamageScaleAtLevel = 0;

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
        v("minEnemyDamageScale", &S::minEnemyDamageScale);
        v("maxEnemyDamageScale", &S::maxEnemyDamageScale);
        v("maxEnemyDamageScaleAtLevel", &S::maxEnemyDamageScaleAtLevel);
    }
};

struct Difficulty {
    int totalEnemiesToSpawnPerTrigger = 0;
    int spawnPointsPerTrigger = 0;
    float enemySpawnDelay = 0;        // seconds between two spawns of a wave; shrinks
    float timeAfterBombExplodes = 0;  // the countdown, seconds; shrinks
    float enemyDamageScale = 1;       // factor on each soldier's hit damage; grows
};

Difficulty DeriveDifficulty(const DifficultySettings& s, int level);

}  // namespace game
