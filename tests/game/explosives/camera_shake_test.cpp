/*
 * Checks how a camera shake turns its object, fades and ends, using a bare world stepped by hand
 * in fixed frames. The fixture creates one object with a known rotation and a CameraShake on it;
 * each test starts a shake with ShakeCamera, steps the world and reads back the local rotation and
 * the shake's public fields. Frame counts and amounts can be worked out by hand because the frame
 * time is fixed and the random generator is seeded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/explosives/camera_shake.h"

using engine::Quat;
using engine::Vec3;
using engine::World;
using game::CameraShake;
namespace math = engine::math;

namespace {

constexpr float kFrame = 0.1f;

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::seed(7);
        // The roll of 30 is there to be removed: a finished shake must leave pitch 10 and yaw 20
        // but roll 0.
        look.transform().setLocalRotation(math::euler(10, 20, 30));
        w.step(kFrame);  // a frame has passed: the clock has a frame time, as in play
    }
    // Steps until the shake ends; returns the frames it took (capped).
    int runToEnd(int cap = 1000) {
        int n = 0;
        // The cap turns a shake that never ends into a failed count instead of a hang.
        while (shake.isShaking && n < cap) {
            w.step(kFrame);
            ++n;
        }
        return n;
    }
    Vec3 euler() const { return math::eulerAngles(look.transform().localRotation()); }
    // Compares around the circle, so 359.9999 and 0 count as equal.
    static void expectAngle(float actual, float expected) { EXPECT_NEAR(math::deltaAngle(actual, expected), 0.f, 1e-3f); }

    // Declaration order matters: the object is made from the world and the shake from the object.
    World w;
    engine::GameObject& look = w.createObject("Look");
    CameraShake& shake = look.addComponent<CameraShake>();
};

TEST_F(CameraShakeTest, TinyDurationOnlyRemovesRoll) {
    for (float duration : {0.01f, 0.f, -1.f}) {
        SCOPED_TRACE(duration);
        look.transform().setLocalRotation(math::euler(10, 20, 30));
        shake.ShakeCamera(5, duration, false, 0);
        EXPECT_FALSE(shake.isShaking);
        const Vec3 e = euler();
        expectAngle(e.x, 10);
        expectAngle(e.y, 20);
        expectAngle(e.z, 0);
    }
}

TEST_F(CameraShakeTest, ZeroAmountRunsTheWholeDurationWithoutTurning) {
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        look.transform().setLocalRotation(math::euler(10, 20, 30));
        shake.ShakeCamera(0, 0.5f, smooth, 5);
        EXPECT_TRUE(shake.isShaking);
        // One step runs inside the call, one per frame after; the frame after the last step ends it.
        EXPECT_EQ(runToEnd(), 5);
        const Vec3 e = euler();
        expectAngle(e.x, 10);
        expectAngle(e.y, 20);
        expectAngle(e.z, 0);
    }
}

TEST_F(CameraShakeTest, JitterStaysWithinTheFadingAmountAndLeavesNoRoll) {
    shake.ShakeCamera(6, 1.f, false, 0);
    float lastAmount = 6;
    bool turned = false;
    Quat before = look.transform().localRotation();
    while (shake.isShaking) {
        // Must be read before the step, since the step updates it.
        const float amount = shake.shakeAmount;  // the next step's amplitude
        EXPECT_LE(amount, lastAmount + 1e-4f);
        lastAmount = amount;
        w.step(kFrame);
        const Quat now = look.transform().localRotation();
        // The ending frame also takes the roll out, a turn the amplitude does not bound, so it is
        // not measured.
        if (shake.isShaking) {
            const float step = math::angle(before, now);
            EXPECT_LE(step, amount * 1.01f + 1e-3f);
            turned = turned || step > 1e-3f;
        }
        before = now;
    }
    EXPECT_TRUE(turned);
    // With about 0.1 s of 1 s left the amount is near 6 × 0.1 = 0.6.
    EXPECT_LT(lastAmount, 1.f);
    expectAngle(euler().z, 0);
}

TEST_F(CameraShakeTest, SecondCallOverwritesWithoutASecondRoutine) {
    shake.ShakeCamera(8, 1.f, false, 0);
    w.step(kFrame);
    w.step(kFrame);
    shake.ShakeCamera(2, 3.f, false, 0);
    EXPECT_FLOAT_EQ(shake.shakeAmount, 2);
    EXPECT_FLOAT_EQ(shake.shakeDuration, 3);
    EXPECT_FLOAT_EQ(shake.startAmount, 8) << "the running shake keeps its start values";
    EXPECT_FLOAT_EQ(shake.startDuration, 1);
    w.step(kFrame);
    // The amount now follows startAmount x (new time left / first duration): above the first 8.
    EXPECT_NEAR(shake.shakeAmount, 8 * 3.f, 1e-3f);
    // Starts at 1 for the step already taken above; 3 s at 0.1 s is 30 frames, give or take one
    // for rounding.
    int frames = 1;
    while (shake.isShaking && frames < 1000) {
        w.step(kFrame);
        ++frames;
    }
    // Runs until the new 3 s have passed, one step per 0.1 s frame.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    expectAngle(euler().z, 0);
}

TEST_F(CameraShakeTest, SmoothWithAFullFactorMatchesTheDirectShake) {
    auto record = [&](bool smooth, float smoothAmount) {
        // Reseeding gives each recording the same random turns, so only the smoothing can make the
        // paths differ.
        engine::Random::seed(99);
        look.transform().setLocalRotation(math::euler(0, 45, 0));
        shake.ShakeCamera(4, 0.6f, smooth, smoothAmount);
        std::vector<Quat> path{look.transform().localRotation()};
        while (shake.isShaking) {
            w.step(kFrame);
            path.push_back(look.transform().localRotation());
        }
        return path;
    };
    const auto direct = record(false, 0);
    const auto smooth = record(true, 10 / kFrame);  // frame time × smoothAmount well above 1
    // Stops here on unequal lengths, as the loop below indexes both paths.
    ASSERT_EQ(direct.size(), smooth.size());
    for (size_t i = 0; i < direct.size(); ++i) EXPECT_LT(math::angle(direct[i], smooth[i]), 1e-3f) << i;
    const auto eased = record(true, 2);  // factor 0.2: lags behind the jitter
    ASSERT_EQ(eased.size(), direct.size());
    EXPECT_GT(math::angle(eased[1], direct[1]), 1e-3f);
}

TEST_F(CameraShakeTest, FrozenAtTimeScaleZero) {
    shake.ShakeCamera(5, 1.f, false, 0);
    w.step(kFrame);
    w.clock().timeScale = 0;
    const Quat held = look.transform().localRotation();
    const float left = shake.shakeDuration;
    // These 20 frames are 2 s unscaled, twice the shake's length, so a shake ignoring the time
    // scale would have ended.
    for (int i = 0; i < 20; ++i) w.step(kFrame);
    EXPECT_TRUE(shake.isShaking);
    EXPECT_FLOAT_EQ(shake.shakeDuration, left);
    EXPECT_LT(math::angle(look.transform().localRotation(), held), 1e-4f);
    w.clock().timeScale = 1;
    EXPECT_LE(runToEnd(), 12);
    EXPECT_FALSE(shake.isShaking);
}

TEST_F(CameraShakeTest, ShakesAgainAfterItsObjectWasDeactivatedMidShake) {
    shake.ShakeCamera(5, 1.f, false, 0);
    w.step(kFrame);
    look.setActive(false);
    look.setActive(true);
    // A flag left set would make the next call merely overwrite values, with no routine left to
    // run them.
    EXPECT_FALSE(shake.isShaking);
    shake.ShakeCamera(5, 0.3f, false, 0);
    EXPECT_TRUE(shake.isShaking);
    EXPECT_LE(runToEnd(), 4);
    expectAngle(euler().z, 0);
}

}  // namespace
