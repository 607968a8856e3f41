/*
 * Draws all its random numbers from one shared 64-bit Mersenne Twister, so the same seed and the
 * same order of calls repeat the same results. The float, vector and rotation draws build on
 * value(), while the rejection loops use a varying number of draws per call.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

std::mt19937_64& Random::engine() {
    static std::mt19937_64 gen(12345);
    return gen;
}

void Random::seed(uint64_t s) { engine().seed(s); }

float Random::value() {
    // 24 random bits over 2^24 - 1 reaches both 0 and 1 exactly.
    uint64_t bits = engine()() >> 40;
    return float(double(bits) / double((1u << 24) - 1));
}

int Random::range(int min, int maxExclusive) {
    // An empty or reversed range returns before drawing, so it does not advance the shared
    // sequence.
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(engine());
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p(range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f));
        // Rejecting the cube's corners keeps the density uniform; about 52% of tries (pi / 6) are
        // accepted.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        float l = glm::length(p);
        if (l > 1e-4f) return p / l;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p(range(-1.f, 1.f), range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Quat Random::rotation() {
    // Shoemake's method: uniform over the rotation group.
    float u1 = value(), u2 = value() * 2.f * math::kPi, u3 = value() * 2.f * math::kPi;
    float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
    return glm::normalize(Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
