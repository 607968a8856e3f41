// Long frames and fast bodies: a frame of any length is simulated in bounded physics steps, so a
// stall neither flings bodies through walls nor gives a transform a non-number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

// A wall `thickness` thick across the x axis at x = 5, and a body in front of it at x = 0.
struct Range {
    World w;
    GameObject* wall = nullptr;
    GameObject* thing = nullptr;
    Rigidbody* body = nullptr;

    Range(float thickness, const std::string& shape) {
        wall = &w.createObject("Wall");
        wall->transform().setPosition({5, 0, 0});
        wall->addComponent<BoxCollider>().setSize({thickness, 10, 10});
        thing = &w.createObject("Thing");
        if (shape == "sphere") thing->addComponent<SphereCollider>().setRadius(0.1f);
        else if (shape == "capsule") {
            auto& c = thing->addComponent<CapsuleCollider>();
            c.setRadius(0.35f);
            c.setHeight(1.9f);
        } else thing->addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
        body = &thing->addComponent<Rigidbody>();
        body->setUseGravity(false);
        w.step(1.f / 60);
    }
    float x() const { return thing->transform().position().x; }
};

struct FastCase {
    const char* shape;
    float speed;      // metres per second towards the wall
    float thickness;  // of the wall
};

TEST(FrameSpike, AFastBodyStopsAtAThinWallWhateverTheFrameTime) {
    const FastCase cases[] = {
        {"sphere", 120, 0.1f},  // a bullet-fast pebble: 2.4 m per physics step
        {"box", 60, 0.2f},
        {"capsule", 40, 0.2f},  // a player-sized body flung by a blast
    };
    for (const FastCase& c : cases) {
        for (float frame : {1.f / 60, 1.f / 3, 10.f}) {
            SCOPED_TRACE(std::string(c.shape) + " at " + std::to_string(c.speed) + " m/s, frames of " + std::to_string(frame) + " s");
            Range r(c.thickness, c.shape);
            r.body->setVelocity({c.speed, 0, 0});
            for (int i = 0; i < 5; ++i) r.w.step(frame);
            EXPECT_LT(r.x(), 5.f - c.thickness / 2) << "passed into or through the wall";
            EXPECT_TRUE(std::isfinite(r.x()));
        }
    }
}

TEST(FrameSpike, ALongFrameAdvancesTheGameByAtMostTheCappedTimeInBoundedSteps) {
    struct Counter : Component {
        int fixedTicks = 0;
        void onFixedTick() override { ++fixedTicks; }
    };
    World w;
    auto& counter = w.createObject("Counter").addComponent<Counter>();
    w.step(1.f / 60);
    const int before = counter.fixedTicks;
    const double t0 = w.clock().time;
    w.step(10.f);
    EXPECT_FLOAT_EQ(w.clock().deltaTime, w.clock().maximumDeltaTime);
    EXPECT_NEAR(w.clock().time - t0, w.clock().maximumDeltaTime, 1e-6);
    EXPECT_LE(counter.fixedTicks - before, int(w.clock().maximumDeltaTime / w.clock().fixedDeltaTime) + 1);
    EXPECT_FLOAT_EQ(w.clock().unscaledDeltaTime, 10.f);  // real time is still told as it was
    w.step(1e30f);  // a machine that slept for ages: an hour of real time, no more
    EXPECT_FLOAT_EQ(w.clock().unscaledDeltaTime, Clock::kMaxRealDeltaTime);

    // Frame times that are no time at all add nothing, and the clock stays a number.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -5.f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        const double t = w.clock().time;
        w.step(bad);
        EXPECT_TRUE(std::isfinite(w.clock().deltaTime));
        EXPECT_TRUE(std::isfinite(w.clock().time));
        EXPECT_TRUE(std::isfinite(w.clock().realtimeSinceStartup));
        EXPECT_LE(w.clock().time - t, w.clock().maximumDeltaTime + 1e-6);
    }
}

// A fixed step of next to nothing (a slow-motion scale of 1e-30 or 0 in a player's data) or no
// step at all: each frame runs a bounded number of fixed steps (at most 1000) and ends.
TEST(FrameSpike, AFixedStepOfNextToNothingRunsBoundedStepsAFrame) {
    struct Counter : Component {
        int fixedTicks = 0;
        void onFixedTick() override { ++fixedTicks; }
    };
    const std::pair<float, int> cases[] = {
        {1e-30f, 1000}, {0.f, 1000}, {-0.02f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.02f, 1}};
    for (auto [fixed, ticks] : cases) {
        SCOPED_TRACE(fixed);
        World w;
        auto& counter = w.createObject("Counter").addComponent<Counter>();
        w.clock().fixedDeltaTime = fixed;
        w.step(0.02f);
        EXPECT_EQ(counter.fixedTicks, ticks);
    }
}

}  // namespace
