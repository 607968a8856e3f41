/*
 * Holds the engine's rotation, rounding, smoothing and random helpers to known values. The tests
 * walk small tables or make direct checks; the random source is the one state they could share,
 * and it is seeded before use. Rotations are compared by the angle between them, because different
 * Euler triples can name the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;
using namespace engine::math;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Maths, AxesAndEulerConvention) {
    expectNear(euler(0, 90, 0) * kForward, kRight);             // positive yaw turns forward to right
    expectNear(euler(90, 0, 0) * kForward, Vec3(0, -1, 0));     // positive pitch tips forward down
    expectNear(euler(0, 0, 90) * kRight, kUp);                  // positive roll turns right to up
    // Roll, then pitch, then yaw.
    Quat q = euler(30, 60, 10);
    // The rightmost factor acts first, which puts the roll of 10 before the pitch and the yaw.
    Quat manual = angleAxis(60, kUp) * angleAxis(30, kRight) * angleAxis(10, kForward);
    EXPECT_LT(angle(q, manual), 1e-2f);
}

TEST(Maths, EulerRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 0}, {45, 180, 90}, {80, 10, 0}};
    for (const Vec3& e : cases) {
        Quat q = euler(e);
        EXPECT_LT(angle(q, euler(eulerAngles(q))), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
    // A negative pitch comes back as a positive turn: -10 + 360 = 350.
    expectNear(eulerAngles(euler(-10, 0, 0)), Vec3(350, 0, 0), 1e-3f);
}

TEST(Maths, LookRotationFacesTarget) {
    expectNear(lookRotation(kRight) * kForward, kRight);
    expectNear(lookRotation(Vec3(0, 0, -1)) * kUp, kUp);
    expectNear(lookRotation(Vec3(0)) * kForward, kForward);
}

TEST(Maths, RoundHalvesToEven) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding halves up would
    // give 3 and 4.
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (auto [v, want] : cases) EXPECT_EQ(roundToInt(v), want) << v;
}

// Values no int holds (a template's 1e30, a count-up past the top of the cash) become the
// nearest end of the range, NaN becomes 0: never an undefined conversion.
TEST(Maths, ConversionsToIntHoldAtTheEndsOfTheRange) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::pair<double, int> truncated[] = {{2.9, 2},       {-2.9, -2},   {1e30, kMax},        {-1e30, kMin},
                                                {3e9, kMax},    {inf, kMax},  {-inf, kMin},        {nan, 0},
                                                {2147483646.9, 2147483646},   {-2147483648.0, kMin}, {2147483647.0, kMax}};
    for (auto [v, want] : truncated) EXPECT_EQ(saturatingInt(v), want) << v;
    // As a float, the largest int rounds up to 2147483648, one past the range, so even that value
    // has to saturate.
    const std::pair<float, int> rounded[] = {{3e9f, kMax}, {-3e9f, kMin}, {float(kMax), kMax}, {float(nan), 0}};
    for (auto [v, want] : rounded) EXPECT_EQ(roundToInt(v), want) << v;

    struct Sum {
        int a;
        int64_t b;
        int want;
    };
    // 2147483600 + 1000 overflows an int, which is undefined for signed numbers, so it must stop
    // at the top; opposite ends still add up exactly to -1.
    const Sum sums[] = {{2147483600, 1000, kMax}, {kMax, 1, kMax},   {-5, -int64_t(kMax) * 4, kMin},
                        {kMin, -1, kMin},         {kMax, kMin, -1},  {2147483600, -1000, 2147482600},
                        {7, int64_t(1) << 62, kMax}};
    for (const Sum& s : sums) EXPECT_EQ(saturatingAdd(s.a, s.b), s.want) << s.a << " + " << s.b;
}

TEST(Maths, DeltaAngleIsSignedShortest) {
    // From 350 to 10 the short way crosses zero, +20. A half turn from 0 to 180 counts as
    // positive, and the two whole turns in -720 drop out.
    const std::tuple<float, float, float> cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 90, 0}, {-720, 30, 30}};
    for (auto [a, b, want] : cases) EXPECT_NEAR(deltaAngle(a, b), want, 1e-4f) << a << "->" << b;
}

TEST(Maths, SmoothDampReachesTargetWithoutOvershoot) {
    float v = 0, vel = 0;
    float maxSeen = 0;
    for (int i = 0; i < 600; ++i) {
        // The velocity is carried from call to call through vel; 600 steps are 10 s, long enough
        // to settle.
        v = smoothDamp(v, 10.f, vel, 0.3f, 1.f / 60);
        maxSeen = std::max(maxSeen, v);
    }
    EXPECT_NEAR(v, 10.f, 1e-3f);
    EXPECT_LE(maxSeen, 10.f);
    Vec3 p(0), pv(0);
    for (int i = 0; i < 600; ++i) p = smoothDamp(p, Vec3(1, 2, 3), pv, 0.2f, 1.f / 60);
    expectNear(p, Vec3(1, 2, 3), 1e-3f);
}

TEST(Maths, LerpsClampAndMoveTowardsStops) {
    EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 2.f), 10.f);
    EXPECT_FLOAT_EQ(lerpUnclamped(0.f, 10.f, 2.f), 20.f);
    EXPECT_FLOAT_EQ(inverseLerp(2.f, 4.f, 3.f), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(2.f, 2.f, 3.f), 0.f);
    EXPECT_FLOAT_EQ(moveTowards(0.f, 1.f, 5.f), 1.f);
    // The step is given in radians, the angle read back in degrees, and the length stays 2 though
    // the target's is 1.
    Vec3 r = rotateTowards(kForward * 2.f, kRight, 45 * kDeg2Rad);
    EXPECT_NEAR(glm::length(r), 2.f, 1e-4f);
    EXPECT_NEAR(angle(r, kForward), 45.f, 1e-3f);
}

TEST(RandomSource, SeededRangesAndShapes) {
    Random::seed(7);
    float a = Random::value();
    Random::seed(7);
    EXPECT_EQ(a, Random::value()) << "a seed replays";
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        // The int range leaves out its upper end, so only 3, 4 and 5 may come; the float range may
        // reach both ends.
        int k = Random::range(3, 6);
        EXPECT_GE(k, 3);
        EXPECT_LT(k, 6);
        sawMin |= k == 3;
        float f = Random::range(-1.f, 1.f);
        EXPECT_GE(f, -1.f);
        EXPECT_LE(f, 1.f);
        EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.f + 1e-6f);
        EXPECT_NEAR(glm::length(Random::rotation()), 1.f, 1e-4f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(Random::range(5, 5), 5);
}

}  // namespace
