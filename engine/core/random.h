#pragma once
// The one random source of the game. Seeded once (command line --seed, tests), so runs replay.
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
    static void seed(uint64_t s);
    static float value();                 // uniform in [0, 1], both ends included
    static int range(int min, int maxExclusive);  // uniform in [min, max); min when max <= min
    static float range(float min, float max);     // uniform in [min, max], both included
    static Vec3 insideUnitSphere();       // uniform in the ball of radius 1
    static Vec3 onUnitSphere();
    static Vec2 insideUnitCircle();
    static Quat rotation();               // uniformly distributed rotation
    static std::mt19937_64& engine();
};

}  // namespace engine
