// Waypoint followers: the loop from a random start, the straight moves and the lagging turn,
// the pause, and the loops that have nowhere to go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/data/resources.h"
#include "game/game_types.h"
#include "game/scenery/follow_waypoints.h"
#include "tests/support/headless.h"

namespace {

using engine::Vec3;

struct Loop {
    engine::test::HeadlessWorld h;
    std::string previousRoot = engine::Resources::dataRoot();
    game::FollowWaypoints* follower = nullptr;

    Loop() {
        game::registerGameTypes();
        h.world().makeCurrent();
    }
    ~Loop() { engine::Resources::setDataRoot(previousRoot); }

    // A route of `points` and a follower of it with `fields` (JSON members, comma first).
    void build(const std::vector<Vec3>& points, const std::string& fields = "") {
        std::string kids;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec3& p = points[i];
            kids += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]}";
        }
        auto r = h.loadJson(R"({"objects": [
            {"name": "Route", "components": [{"type": "WaypointGroup"}], "children": [)" + kids + R"(]},
            {"name": "Car", "position": [50, 0, 50], "components": [{"type": "FollowWaypoints", "waypointGroup": "Route")" +
                            fields + "}]}]}");
        ASSERT_TRUE(r.ok) << r.message();
        follower = h.find<game::FollowWaypoints>("Car");
    }
    engine::Transform& car() { return follower->transform(); }
};

// Seeds the random source so that the next draw of 0..count-1 gives `index`.
void seedForStart(int index, int count) {
    for (uint64_t s = 1;; ++s) {
        engine::Random::seed(s);
        if (engine::Random::range(0, count) == index) {
            engine::Random::seed(s);
            return;
        }
    }
}

size_t linesWith(const engine::LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const engine::LogLine& l : log.lines()) n += l.text.find(text) != std::string::npos;
    return n;
}

const Vec3 A{0, 0, 0}, B{10, 0, 0}, C{10, 0, 10};

TEST(FollowWaypoints, FromARandomStartAtTheLastItLoopsOnToTheFirst) {
    Loop w;
    seedForStart(2, 3);
    w.build({A, B, C}, R"(, "speed": 4, "rotationSpeed": 2)");
    w.h.step(1);
    // Placed on C, facing A.
    EXPECT_LT(engine::math::distance(w.car().position(), C), 4 * w.h.frameTime() * 2 + 1e-3f);
    EXPECT_LT(engine::math::angle(w.car().forward(), A - C), 1.f);
    std::vector<int> order{2};
    for (int i = 0; i < int(40 / w.h.frameTime()) && order.size() < 5; ++i) {
        w.h.step(1);
        if (w.follower->PathIndex() != order.back()) order.push_back(w.follower->PathIndex());
        // On the straight line between the waypoint left and the one ahead (give or take the
        // corner cut by reaching a waypoint within 0.1).
        const Vec3 ahead = std::vector<Vec3>{A, B, C}[size_t(w.follower->PathIndex())];
        const Vec3 left = std::vector<Vec3>{A, B, C}[size_t((w.follower->PathIndex() + 2) % 3)];
        const Vec3 along = glm::normalize(ahead - left);
        const Vec3 off = (w.car().position() - left) - along * glm::dot(w.car().position() - left, along);
        ASSERT_LT(glm::length(off), 0.1f) << "frame " << i;
    }
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 2, 0}));  // C -> A -> B -> C -> A
}

TEST(FollowWaypoints, MovesAtItsSpeedAndTurnsAfterItsHeadingWithLag) {
    Loop w;
    seedForStart(0, 3);
    w.build({A, B, C}, R"(, "speed": 2, "rotationSpeed": 0.5)");
    w.h.step(1);
    const Vec3 from = w.car().position();
    w.h.stepSeconds(2);
    EXPECT_NEAR(engine::math::distance(from, w.car().position()), 4, 0.1f);
    // Round the corner at B: already heading for C, still facing mostly along A -> B.
    while (w.follower->PathIndex() != 2) w.h.step(1);
    w.h.stepSeconds(1);
    EXPECT_NEAR(w.car().position().x, 10, 0.1f);
    EXPECT_GT(w.car().position().z, 1.5f);
    const float turned = engine::math::angle(w.car().forward(), B - A);
    EXPECT_GT(turned, 20.f);
    EXPECT_LT(turned, 40.f);  // 0.5 rad/s for about a second: some 29 degrees of the 90
    // Given time, it faces along B -> C.
    w.h.stepSeconds(2.5f);
    EXPECT_LT(engine::math::angle(w.car().forward(), C - B), 1.f);
}

TEST(FollowWaypoints, HaltsWhileTheGameIsPaused) {
    Loop w;
    w.build({A, B, C}, R"(, "speed": 3)");
    w.h.stepSeconds(1);
    const Vec3 at = w.car().position();
    const engine::Quat facing = w.car().rotation();
    w.h.world().clock().timeScale = 0;
    w.h.stepSeconds(2);
    EXPECT_EQ(w.car().position(), at);
    EXPECT_EQ(w.car().rotation(), facing);
    w.h.world().clock().timeScale = 1;
    w.h.stepSeconds(0.5f);
    EXPECT_GT(engine::math::distance(w.car().position(), at), 1.f);
}

// A loop with no waypoint out of reach would have its follower hunt for one for ever and freeze
// the game: such a follower stands still instead, with one warning.
TEST(FollowWaypoints, ALoopWithNowhereToGoStandsStill) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
    };
    const Case cases[] = {
        {"no waypoint", {}},
        {"one waypoint", {{3, 0, 3}}},
        {"all within reach of each other", {{3, 0, 3}, {3.05f, 0, 3}, {3, 0, 3.05f}}},
        // Farther apart than the threshold, but not twice as far: half way between them both
        // are within reach.
        {"two points 0.15 apart", {{3, 0, 3}, {3.15f, 0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop w;
        w.build(c.points, R"(, "speed": 1, "distanceThreshold": 0.1)");
        w.h.stepSeconds(1);
        const Vec3 at = w.car().position();
        w.h.stepSeconds(1);
        EXPECT_EQ(w.car().position(), at);
        if (c.points.size() == 1) EXPECT_EQ(at, c.points[0]);
        EXPECT_EQ(linesWith(w.h.log(), "stands still"), 1u);
    }
}

}  // namespace
