// The shipped town as a place to play a mission in: every player spawn point reaches its bomb site
// on foot (ramps and stairs included) by its own route, and enemy spawn points are reachable from
// the streets yet out of sight of them (the triggers on the routes: town_population_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "tests/scenario/game_scene.h"

namespace {

using engine::Vec3;

const char* kScene = "Town Scene";
// The town's streets, both ways: x = -50, 0, 50 and z = -50, 0, 50 (the generator's grid).
const float kStreets[] = {-50, 0, 50};
const float kEye = 1.6f;

class TownLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene = new scenario::GameScene();
        loaded = scene->h.loadScene(kScene);
        scene->h.step(1);
    }
    static void TearDownTestSuite() {
        delete scene;
        scene = nullptr;
    }

    static std::vector<engine::Transform*> children(const std::string& parent) {
        std::vector<engine::Transform*> out;
        if (engine::GameObject* p = scene->h.world().find(parent, true))
            for (engine::Transform* c : p->transform().children()) out.push_back(c);
        return out;
    }
    static engine::NavSystem& nav() { return scene->h.world().system<engine::NavSystem>(); }
    // The walking path between two points, or empty.
    static std::vector<Vec3> path(const Vec3& from, const Vec3& to) {
        std::vector<Vec3> corners;
        Vec3 a, b;
        if (!nav().samplePosition(from, 1.5f, &a) || !nav().samplePosition(to, 1.5f, &b)) return {};
        if (!nav().calculatePath(a, b, corners) || corners.empty()) return {};
        // A partial path ends short of the goal.
        if (glm::distance(corners.back(), b) > 0.5f) return {};
        return corners;
    }
    static float length(const std::vector<Vec3>& p) {
        float l = 0;
        for (size_t i = 1; i < p.size(); ++i) l += glm::distance(p[i - 1], p[i]);
        return l;
    }
    // Points every metre along the path.
    static std::vector<Vec3> samples(const std::vector<Vec3>& p) {
        std::vector<Vec3> out;
        for (size_t i = 1; i < p.size(); ++i) {
            const float l = glm::distance(p[i - 1], p[i]);
            for (float u = 0; u < l; u += 1) out.push_back(p[i - 1] + (p[i] - p[i - 1]) * (u / l));
        }
        return out;
    }

    static scenario::GameScene* scene;
    static bool loaded;
};
scenario::GameScene* TownLayout::scene = nullptr;
bool TownLayout::loaded = false;

// The data ships the town's navigation bake (data/Scenes/Town Scene.navcache), so no phone
// bakes it at the start of a mission: it must be the bake of the town as it is now. A change to
// the town needs the cache baked again and committed with it (see the README).
TEST_F(TownLayout, TheShippedNavigationCacheIsTheBakeOfTheTownAsItIs) {
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(nav().lastBakeFromCache())
        << "data/Scenes/Town Scene.navcache is missing or was baked for another town: it was baked again now; "
           "commit the new file";
}

TEST_F(TownLayout, EveryPlayerSpawnWalksToItsBombSiteByItsOwnRoute) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(nav().hasMesh());
    const auto players = children("PlayerSpawnPoints"), bombs = children("BombSpawnPoints");
    ASSERT_GE(players.size(), 4u);
    ASSERT_EQ(players.size(), bombs.size());
    std::vector<std::vector<Vec3>> routes;
    bool someSiteUpstairs = false;
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const std::vector<Vec3> route = path(players[i]->position(), bombs[i]->position());
        ASSERT_FALSE(route.empty());
        // Far enough to be a mission, near enough for the first countdown.
        EXPECT_GT(length(route), 100.f);
        EXPECT_LT(length(route), 260.f);
        EXPECT_NEAR(route.back().y, bombs[i]->position().y, 0.5f);
        someSiteUpstairs = someSiteUpstairs || bombs[i]->position().y > 3.f;
        routes.push_back(samples(route));
    }
    EXPECT_TRUE(someSiteUpstairs);
    // Two routes may share a street, not most of the way.
    for (size_t i = 0; i < routes.size(); ++i)
        for (size_t j = 0; j < routes.size(); ++j) {
            if (i == j) continue;
            size_t shared = 0;
            for (const Vec3& p : routes[i])
                shared += std::any_of(routes[j].begin(), routes[j].end(),
                                      [&](const Vec3& q) { return glm::distance(p, q) < 5.f; });
            EXPECT_LT(float(shared), 0.5f * float(routes[i].size())) << "routes " << i << " and " << j;
        }
}

TEST_F(TownLayout, EnemySpawnPointsAreReachableAndOutOfSightOfTheStreets) {
    ASSERT_TRUE(loaded);
    const auto enemies = children("EnemySpawnPoints");
    ASSERT_GE(enemies.size(), 12u);
    const Vec3 square{0, 0, 10};  // beside the fountain
    for (engine::Transform* e : enemies) {
        SCOPED_TRACE(e->gameObject().name());
        EXPECT_FALSE(path(e->position(), square).empty());
        const Vec3 eye = e->position() + Vec3(0, kEye, 0);
        for (float c : kStreets)
            for (float u = -82; u <= 82; u += 2)
                for (const Vec3& street : {Vec3(c, kEye, u), Vec3(u, kEye, c)}) {
                    ASSERT_TRUE(engine::Physics::linecast(eye, street, nullptr, 1 << 0, engine::QueryTriggers::Ignore))
                        << "sees the street at " << street.x << ", " << street.z;
                }
    }
}

}  // namespace
