// The camera follows, sways, dips and aims the same at any frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/player/camera_fixture.h"

using namespace camera_test;

namespace {

struct Pose {
    engine::Vec3 camera{0.f};
    engine::Vec3 cameraEuler{0.f};  // local, signed degrees
    engine::Vec3 weapon{0.f};       // the holder's world position
    bool still = false;             // the player stands still
};

float signedDeg(float d) { return d > 180 ? d - 360 : d; }

// One run of the same play at `fps`: walk, strafe, sprint, a jump and its landing, then aim.
std::vector<Pose> play(float fps) {
    CameraWorld w(1.f / fps);
    w.placePlayer({0, 0, 0}, 1);
    std::vector<Pose> out;
    auto mark = [&](bool still) {
        Pose p;
        p.still = still;
        p.camera = w.camTransform().position();
        engine::Vec3 e = w.camTransform().localEulerAngles();
        p.cameraEuler = {signedDeg(e.x), signedDeg(e.y), signedDeg(e.z)};
        p.weapon = w.holder().position();
        out.push_back(p);
    };
    engine::Input& in = w.input();
    in.queueKey("W", true);
    w.h.stepSeconds(1);
    mark(false);
    in.queueKey("D", true);
    w.h.stepSeconds(1);
    mark(false);
    in.queueKey("D", false);
    in.queueKey("Left Shift", true);
    w.h.stepSeconds(1.5f);
    mark(false);
    in.queueKey("Left Shift", false);
    in.queueKey("W", false);
    w.h.stepSeconds(1);
    mark(true);
    in.queueKey("Space", true);
    w.h.stepSeconds(0.5f);
    in.queueKey("Space", false);
    w.h.stepSeconds(1);
    mark(true);
    in.queueKey("Z", true);
    w.h.stepSeconds(1.5f);
    mark(true);
    return out;
}

// The body moves in fixed physics steps, which 30, 60 and 144 frames a second see at different
// moments, so positions are compared where the player stands still; the view's angles are
// compared throughout.
TEST(CameraFrameRate, WalkSprintLandingAndAimEndTheSameAt30_60And144) {
    const std::vector<Pose> ref = play(60);
    for (float fps : {30.f, 144.f}) {
        const std::vector<Pose> run = play(fps);
        ASSERT_EQ(run.size(), ref.size());
        for (size_t i = 0; i < run.size(); ++i) {
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(run[i].cameraEuler[a], ref[i].cameraEuler[a], 0.25f) << fps << " fps, mark " << i << ", axis " << a;
            if (ref[i].still) {
                EXPECT_LT(glm::length(run[i].camera - ref[i].camera), 0.01f) << fps << " fps, mark " << i;
                EXPECT_LT(glm::length(run[i].weapon - ref[i].weapon), 0.001f) << fps << " fps, mark " << i;
            }
        }
    }
}

}  // namespace
