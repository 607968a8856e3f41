// The first-person camera: pause, the level-out after a load, the landing dip, the snap after an
// abrupt move, the roll and bob of walking, and a player missing the parts the camera works with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/legacy_animation.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/player/camera_fixture.h"

using namespace camera_test;
using engine::Quat;
using engine::Vec3;

namespace {

float signedDeg(float d) { return d > 180 ? d - 360 : d; }
// How far the camera's local rotation is from level, degrees.
float tilt(CameraWorld& w) { return engine::math::angle(w.camTransform().localRotation(), Quat(1, 0, 0, 0)); }

// Jumps in place and steps until the feet are back on the floor.
void jumpAndLand(CameraWorld& w) {
    w.input().queueKey("Space", true);
    w.h.step(1);
    w.input().queueKey("Space", false);
    const float start = w.cam().landStartTime;
    for (int i = 0; i < 240 && w.cam().landStartTime == start; ++i) w.h.step(1);
    ASSERT_NE(w.cam().landStartTime, start) << "no touchdown";
}

TEST(CameraControl, ClampAngleWrapsWithTheSignOfTheAngleThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    for (const Case& c : {Case{370, -25, 85, 10}, Case{-400, -360, 360, -40}, Case{100, -25, 85, 85},
                          Case{-30, -25, 85, -25}, Case{-370, -25, 85, -10}, Case{720, -360, 360, 0}})
        EXPECT_FLOAT_EQ(game::CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

TEST(CameraControl, PausedCameraHoldsStillWhileTheLandingDipKeepsItsValue) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    jumpAndLand(w);
    w.h.step(4);  // into the dip
    const float dip = w.cam().landValue;
    ASSERT_LT(dip, 0);
    ASSERT_FLOAT_EQ(w.sights().jumpAmt, w.cam().gunDown);
    const Vec3 pos = w.camTransform().position();
    const Quat rot = w.camTransform().localRotation();

    w.h.world().clock().timeScale = 0;
    w.body().transform().setPosition({3, 0.95f, 3});  // the body moves; the paused camera does not
    w.h.step(30);
    EXPECT_EQ(w.camTransform().position(), pos);
    EXPECT_EQ(w.camTransform().localRotation(), rot);
    EXPECT_FLOAT_EQ(w.cam().landValue, dip);
    EXPECT_FLOAT_EQ(w.sights().jumpAmt, dip / 96);

    w.h.world().clock().timeScale = 1;
    w.h.stepSeconds(1);
    EXPECT_FLOAT_EQ(w.cam().landValue, 0);
    EXPECT_NEAR(w.camTransform().position().x, 3, 0.01f);
}

TEST(CameraControl, TheFirstSecondAfterLoadLevelsTheRollAtSpeed32) {
    struct Case {
        float at;          // seconds after the load the view is tilted
        float speed;       // the return speed expected then
        float keptAfter6;  // share of a 10 degree roll left six frames later, about
    };
    for (const Case& c : {Case{0.3f, 32, std::pow(1 - 32 / 60.f, 6)}, Case{1.5f, 4, std::pow(1 - 4 / 60.f, 6)}}) {
        CameraWorld w;
        w.placePlayer({0, 0, 0}, c.at);
        EXPECT_FLOAT_EQ(w.cam().returnSpeedAmt, c.speed) << c.at;
        w.camTransform().setLocalRotation(engine::math::euler(0, 0, 10));
        w.h.step(6);
        EXPECT_NEAR(tilt(w), 10 * c.keptAfter6, 0.3f) << c.at;
    }
}

TEST(CameraControl, ATouchdownLowersTheWeaponForHalfTheDipAndRaisesItOverTheOtherHalf) {
    struct Case {
        bool aim;
        float divisor;
        float fps;
    };
    for (const Case& c : {Case{false, 96, 60}, Case{true, 192, 60}, Case{false, 96, 30}, Case{false, 96, 144}}) {
        CameraWorld w(1 / c.fps);
        w.placePlayer({0, 0, 0}, 1.5f);
        if (c.aim) {
            w.input().queueKey("Z", true);
            w.h.stepSeconds(0.5f);
            ASSERT_TRUE(w.fps().zoomed);
        }
        jumpAndLand(w);
        const float touchdown = w.cam().landStartTime;
        float lowest = 0, lowestAt = 0, lastDipAt = 0;
        while (w.now() - touchdown < 0.6f) {
            w.h.step(1);
            const float t = w.now() - touchdown;
            EXPECT_FLOAT_EQ(w.sights().jumpAmt, w.cam().gunDown);
            if (w.cam().gunDown < lowest) lowest = w.cam().gunDown, lowestAt = t;
            if (w.cam().gunDown < 0) lastDipAt = t;
        }
        const float frame = 1 / c.fps;
        const std::string what = "aim " + std::to_string(c.aim) + " at " + std::to_string(int(c.fps)) + " fps";
        EXPECT_NEAR(lowestAt, 0.175f, frame * 1.5f) << what;
        EXPECT_NEAR(lowest, -20 * 0.175f / c.divisor, 20 * frame / c.divisor) << what;
        EXPECT_LT(lastDipAt, 0.35f) << what;
        EXPECT_GT(lastDipAt, 0.35f - 3 * frame) << what;
        EXPECT_FLOAT_EQ(w.cam().gunDown, 0) << what;
    }
}

TEST(CameraControl, TheWeaponHolderDipsByTheLandingAmount) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    const float restY = w.holder().localPosition().y;
    jumpAndLand(w);
    w.h.stepSeconds(0.15f);
    ASSERT_LT(w.sights().jumpAmt, -0.02f);
    EXPECT_NEAR(w.holder().localPosition().y, restY + w.sights().jumpAmt, 0.004f);
}

TEST(CameraControl, AfterAnAbruptMoveTheCameraSnapsAndTheWeaponGetsNoDip) {
    // Control: a teleport without movingTime is followed smoothly.
    {
        CameraWorld w;
        w.placePlayer({0, 0, 0}, 1.5f);
        w.body().transform().setPosition({0, 0.95f, 4});
        w.h.step(1);
        EXPECT_LT(w.camTransform().position().z, 2);
    }
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    w.cam().movingTime = w.now();
    w.body().transform().setPosition({0, 2.6f, 4});  // into the air: a drop that ends in a dip
    w.body().component<engine::Rigidbody>()->setVelocity({0, 0, 0});
    bool dipped = false;
    while (w.now() < w.cam().movingTime + 0.74f) {
        w.h.step(1);
        const Vec3 body = w.body().transform().position();
        EXPECT_NEAR(glm::length(w.camTransform().position() - (body + Vec3(0, 0.75f, 0))), 0, 1e-3f);
        EXPECT_FLOAT_EQ(w.sights().jumpAmt, 0);
        dipped = dipped || w.cam().gunDown < 0;
    }
    EXPECT_TRUE(dipped) << "the drop should have landed within the window";
    w.h.stepSeconds(0.1f);
    EXPECT_GT(w.cam().lerpSpeedAmt, 0) << "smoothing comes back after the window";
}

// A player made well into the run (a later scene) is not swept in from far away.
TEST(CameraControl, ACameraMadeLateStartsAtThePlayer) {
    CameraWorld w;
    w.floor();
    w.h.stepSeconds(3);
    w.player = &w.spawn("Templates/Player/Player", {20, 0, 20});
    w.h.step(1);
    const Vec3 eyes = w.body().transform().position() + Vec3(0, 0.75f, 0);
    EXPECT_LT(glm::length(w.camTransform().position() - eyes), 0.05f);
}

TEST(CameraControl, WalkingBobsAndStrafingRollsAndNothingStaysTilted) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    auto* anim = w.cam().component<engine::LegacyAnimation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    const Vec3 hip = w.holder().localPosition();

    // Walking forward: the head bobs (pitch swings) and so does the weapon.
    w.input().queueKey("W", true);
    w.h.stepSeconds(0.5f);
    EXPECT_TRUE(anim->isPlaying("Walk"));
    float pitchLo = 90, pitchHi = -90, weaponLo = 1, weaponHi = -1;
    for (int i = 0; i < 66; ++i) {
        w.h.step(1);
        const float p = signedDeg(w.camTransform().localEulerAngles().x);
        pitchLo = std::min(pitchLo, p), pitchHi = std::max(pitchHi, p);
        const float y = w.holder().localPosition().y;
        weaponLo = std::min(weaponLo, y), weaponHi = std::max(weaponHi, y);
    }
    EXPECT_GT(pitchHi - pitchLo, 0.4f);
    EXPECT_LT(pitchHi - pitchLo, 3.f);
    EXPECT_GT(weaponHi - weaponLo, 0.004f);

    // Strafing right leans the view into the strafe by about walkStrafeRoll.
    w.input().queueKey("W", false);
    w.input().queueKey("D", true);
    w.h.stepSeconds(1.5f);
    EXPECT_NEAR(signedDeg(w.camTransform().localEulerAngles().z), -w.sights().walkStrafeRoll, 0.5f);

    // Sprinting plays its own clip.
    w.input().queueKey("D", false);
    w.input().queueKey("W", true);
    w.input().queueKey("Left Shift", true);
    w.h.stepSeconds(1);
    EXPECT_TRUE(anim->isPlaying("Sprint"));

    // Standing still again: level (the idle sway is a fraction of a degree), the weapon at the hip.
    w.input().queueKey("W", false);
    w.input().queueKey("Left Shift", false);
    w.h.stepSeconds(2.5f);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    EXPECT_LT(tilt(w), 0.35f);
    EXPECT_NEAR(signedDeg(w.camTransform().localEulerAngles().z), 0, 0.02f);
    EXPECT_LT(glm::length(w.holder().localPosition() - hip), 0.002f);
}

TEST(CameraControl, TurningSwaysTheWeaponAndBanksTheViewThenBothSettle) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    // A finger drags the view to the right.
    const engine::Vec2 at{900, 400};
    w.input().queueTouch(3, engine::TouchPhase::Began, at);
    w.h.step(1);
    float side = 0, roll = 0, sway = 0;
    for (int i = 0; i < 10; ++i) {
        w.input().queueTouch(3, engine::TouchPhase::Moved, at + engine::Vec2(40.f * float(i + 1), 0));
        w.h.step(1);
        side = std::min(side, w.sights().side);
        roll = std::min(roll, signedDeg(w.camTransform().localEulerAngles().z));
        sway = std::min(sway, w.fps().weaponObj->component<game::GunSway>()->localSide);
    }
    w.input().queueTouch(3, engine::TouchPhase::Ended, at + engine::Vec2(400, 0));
    EXPECT_LT(side, -0.01f) << "the weapon trails to the left";
    EXPECT_LT(sway, -1) << "and points left of the view";
    EXPECT_LT(roll, -0.15f) << "the view banks into the turn";
    w.h.stepSeconds(2);
    EXPECT_NEAR(w.sights().side, 0, 1e-4f);
    EXPECT_NEAR(signedDeg(w.camTransform().localEulerAngles().z), 0, 0.02f);
}

TEST(CameraControl, CrouchingLowersTheViewAndAimingBringsTheWeaponToTheSights) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    const float standing = w.camTransform().position().y;
    w.hold("C", 0.05f);
    w.h.stepSeconds(1);
    ASSERT_TRUE(w.walker().crouched);
    EXPECT_NEAR(standing - w.camTransform().position().y, w.walker().standEyeHeight - w.walker().crouchEyeHeight, 0.01f);

    w.input().queueKey("Z", true);
    w.h.stepSeconds(0.6f);
    ASSERT_TRUE(w.fps().zoomed);
    EXPECT_LT(glm::length(w.holder().localPosition() - w.sights().zoomPosition), 0.002f);
}

// Without Ironsights, GunSway, VisibleBody and the camera's clips — or with a return speed that
// would never level — a view kick still fades out and the dip still runs.
TEST(CameraControl, APlayerWithoutItsViewPartsStillLevelsAViewKick) {
    for (bool stripped : {true, false}) {
        CameraWorld w;
        w.floor();
        w.player = &w.spawn("Templates/Player/Player");
        engine::World& world = w.h.world();
        if (stripped) {
            world.destroyImmediate(*w.body().component<game::Ironsights>());
            world.destroyImmediate(*w.fps().weaponObj->component<game::GunSway>());
            world.destroyImmediate(*world.find("Visible Body")->component<game::VisibleBody>());
            world.destroyImmediate(*w.h.world().find("Main Camera")->component<engine::LegacyAnimation>());
        } else {
            w.sights().rollReturnSpeed = 0;
        }
        w.h.stepSeconds(1.5f);
        w.fps().ApplyDamage(40);
        w.h.step(1);
        EXPECT_GT(tilt(w), 2) << "stripped " << stripped;
        w.h.stepSeconds(3);
        EXPECT_LT(tilt(w), 0.35f) << "stripped " << stripped;
        jumpAndLand(w);
        w.h.stepSeconds(0.1f);
        EXPECT_LT(w.cam().gunDown, 0) << "stripped " << stripped;
    }
}

}  // namespace
