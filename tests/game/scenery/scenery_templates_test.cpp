// The shipped moving scenery: a townsman walks on his follower with his legs swinging, and a
// car's wheels turn; the townspeople are no obstacle, a car is solid and moves its collider.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/game_types.h"
#include "game/npc/body_joint.h"
#include "tests/support/headless.h"

namespace {

// Loads a small scene through the JSON loader: a route along x from 0 to 40 and a follower
// carrying the named scenery template as its child. The data root is shared by the whole process,
// so the destructor puts back the one found at the start.
struct Street {
    engine::test::HeadlessWorld h;
    // Initialised before the constructor body runs, so it holds the root from before setDataRoot
    // changes it.
    std::string previousRoot = engine::Resources::dataRoot();
    Street(const std::string& model, float speed) {
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        h.world().makeCurrent();
        auto r = h.loadJson(R"({"objects": [
            {"name": "Route", "components": [{"type": "WaypointGroup"}],
             "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [40, 0, 0]}]},
            {"name": "Mover", "components": [{"type": "FollowWaypoints", "waypointGroup": "Route", "speed": )" +
                            std::to_string(speed) + R"(}], "children": [{"template": "Templates/Scenery/)" + model +
                            R"("}]}]})");
        // A constructor cannot use ASSERT, so a failed load is recorded here and the test body
        // still runs.
        EXPECT_TRUE(r.ok) << r.message();
    }
    ~Street() { engine::Resources::setDataRoot(previousRoot); }
    // The range a joint's pitch covers over `seconds`.
    float pitchRange(const std::string& path, float seconds) {
        auto* j = h.find(path)->component<game::BodyJoint>();
        // The bounds start inverted so that the first sample sets both. If `seconds` is shorter
        // than one frame, the result is hugely negative and fails the caller's lower limit.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < int(seconds / h.frameTime()); ++i) {
            h.step(1);
            lo = std::min(lo, j->pitch);
            hi = std::max(hi, j->pitch);
        }
        return hi - lo;
    }
};

TEST(SceneryTemplates, ATownsmanWalksAndIsNoObstacle) {
    for (int i = 1; i <= 3; ++i) {
        Street s("Townsman " + std::to_string(i), 1.2f);
        EXPECT_GT(s.pitchRange("Mover/Townsman/Hips/Leg L", 1.2f), 30);
        EXPECT_TRUE(s.h.find("Mover")->componentsInChildren<engine::Collider>(true).empty());
    }
}

TEST(SceneryTemplates, ACarsWheelsTurnAndItsColliderMovesWithIt) {
    for (int i = 1; i <= 3; ++i) {
        Street s("Car " + std::to_string(i), 6);
        // This call also drives the car along the route, so it must come before the position is
        // read below.
        EXPECT_GT(s.pitchRange("Mover/Car/Wheel FL", 0.5f), 170);
        engine::GameObject* car = s.h.find("Mover/Car");
        ASSERT_NE(car->component<engine::Collider>(), nullptr);
        auto* body = car->component<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic());
        // A shot from above where the car now is meets it.
        const engine::Vec3 at = car->transform().position();
        // The car must have left its start, or a collider left behind there could still be hit by
        // the ray.
        ASSERT_GT(at.x, 1);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::raycast(at + engine::Vec3(0, 10, 0), {0, -1, 0}, &hit, 20, engine::kAllLayers,
                                             engine::QueryTriggers::Ignore));
        EXPECT_EQ(&hit.collider->gameObject(), car);
    }
}

}  // namespace
