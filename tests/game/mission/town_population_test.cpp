// What lives in the shipped town besides the mission's fixed places: every route from a player
// spawn to its bomb site walks into spawn triggers whose nearest enemy spawn points can reach
// it; the pet manager is there with the pet; the townspeople and cars move round loops that
// nothing solid stands in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/minimap.h"
#include "engine/ui/sprite.h"
#include "engine/physics/physics.h"
#include "game/explosives/bomb.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/mission/spawn_trigger.h"
#include "game/pet/pet_manager.h"
#include "game/scenery/follow_waypoints.h"
#include "game/scenery/waypoint_group.h"
#include "tests/scenario/game_scene.h"

namespace {

using engine::Vec3;

class TownPopulation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene = new scenario::GameScene();
        loaded = scene->h.loadScene("Town Scene");
    }
    static void TearDownTestSuite() {
        delete scene;
        scene = nullptr;
    }
    static engine::World& world() { return scene->h.world(); }
    static std::vector<engine::Transform*> children(const std::string& parent) {
        std::vector<engine::Transform*> out;
        if (engine::GameObject* p = world().find(parent, true))
            for (engine::Transform* c : p->transform().children()) out.push_back(c);
        return out;
    }
    static engine::NavSystem& nav() { return world().system<engine::NavSystem>(); }
    // Points every half metre along the walking path between two points (empty: no full path).
    static std::vector<Vec3> walk(const Vec3& from, const Vec3& to) {
        Vec3 a, b;
        std::vector<Vec3> corners, out;
        if (!nav().samplePosition(from, 1.5f, &a) || !nav().samplePosition(to, 1.5f, &b)) return {};
        if (!nav().calculatePath(a, b, corners) || corners.empty() || glm::distance(corners.back(), b) > 0.5f) return {};
        for (size_t i = 1; i < corners.size(); ++i) {
            const float l = glm::distance(corners[i - 1], corners[i]);
            for (float u = 0; u < l; u += 0.5f) out.push_back(corners[i - 1] + (corners[i] - corners[i - 1]) * (u / l));
        }
        return out;
    }
    static bool inside(const game::SpawnTrigger& t, const Vec3& feet) {
        auto* box = t.component<engine::BoxCollider>();
        const Vec3 c = t.transform().position() + box->center(), half = box->size() * 0.5f;
        const Vec3 p = feet + Vec3(0, 1, 0);  // the player's body, a metre up
        return std::fabs(p.x - c.x) <= half.x && std::fabs(p.y - c.y) <= half.y && std::fabs(p.z - c.z) <= half.z;
    }

    static scenario::GameScene* scene;
    static bool loaded;
};
scenario::GameScene* TownPopulation::scene = nullptr;
bool TownPopulation::loaded = false;

TEST_F(TownPopulation, EveryRouteToABombSiteWalksIntoWavesThatCanReachIt) {
    ASSERT_TRUE(loaded);
    const auto players = children("PlayerSpawnPoints"), bombs = children("BombSpawnPoints");
    const auto enemies = children("EnemySpawnPoints");
    const auto triggers = world().findComponents<game::SpawnTrigger>();
    ASSERT_EQ(players.size(), bombs.size());
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(bombs[i]->gameObject().name());
        const std::vector<Vec3> route = walk(players[i]->position(), bombs[i]->position());
        ASSERT_FALSE(route.empty());
        // Each trigger met, with the point of the route where the player walks into it.
        std::vector<std::pair<game::SpawnTrigger*, Vec3>> met;
        for (game::SpawnTrigger* t : triggers) {
            auto in = std::find_if(route.begin(), route.end(), [&](const Vec3& p) { return inside(*t, p); });
            if (in != route.end()) met.emplace_back(t, *in);
        }
        EXPECT_GE(met.size(), 2u);  // more than one wave on the way
        float closest = 1e9f;
        for (const auto& [t, entered] : met) {
            SCOPED_TRACE(t->gameObject().name());
            // Its nearest spawn point (the one every wave uses) runs by the streets to where the
            // player walked in.
            const Vec3 at = t->transform().position();
            auto nearest = *std::min_element(enemies.begin(), enemies.end(), [&](auto* a, auto* b) {
                return glm::distance(a->position(), at) < glm::distance(b->position(), at);
            });
            closest = std::min(closest, glm::distance(nearest->position(), at));
            EXPECT_LT(glm::distance(nearest->position(), at), 75.f);
            EXPECT_FALSE(walk(nearest->position(), entered).empty());
        }
        // One wave at least comes from close by: out of sight, but soon upon the player.
        EXPECT_LT(closest, 40.f);
        // And one comes to the bomb site itself, while the player defuses.
        EXPECT_TRUE(std::any_of(triggers.begin(), triggers.end(), [&](game::SpawnTrigger* t) {
            return inside(*t, bombs[i]->position());
        }));
    }
}

// The fights come to the player: the waves hunt him, the bomb's own wave comes from the start of
// every route (each start is nearer than its distance) from spawn points that can walk to the
// bomb, and the defusal he has to hold through is short.
TEST_F(TownPopulation, EveryMissionBringsTheBombsWaveToThePlayerAndAShortDefusal) {
    ASSERT_TRUE(loaded);
    auto* lm = world().findComponent<game::LevelManager>();
    ASSERT_NE(lm, nullptr);
    EXPECT_GT(lm->huntInterval, 0.f);
    EXPECT_LE(lm->huntInterval, 2.f);
    EXPECT_GT(lm->defusal.timeRequiredToDefuseBomb, 0.f);
    EXPECT_LE(lm->defusal.timeRequiredToDefuseBomb, 10.f);
    const auto players = children("PlayerSpawnPoints"), bombs = children("BombSpawnPoints");
    const auto enemies = children("EnemySpawnPoints");
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(bombs[i]->gameObject().name());
        EXPECT_LT(glm::distance(players[i]->position(), bombs[i]->position()), lm->bombApproachWaveDistance);
        auto nearest = *std::min_element(enemies.begin(), enemies.end(), [&](auto* a, auto* b) {
            return glm::distance(a->position(), bombs[i]->position()) < glm::distance(b->position(), bombs[i]->position());
        });
        EXPECT_FALSE(walk(nearest->position(), bombs[i]->position()).empty());
    }
}

// The way to the bomb on the minimap, for every start and its bomb site: the route drawn is the
// navigation mesh's path from the player to the bomb, clipped to the map's circle, and the
// bomb's marker sits where that route leaves the map. A bomb no path reaches gets the straight
// marker, with no route.
TEST_F(TownPopulation, EveryStartsRouteToItsBombIsDrawnFromTheRealPath) {
    ASSERT_TRUE(loaded);
    auto* lm = world().findComponent<game::LevelManager>();
    ASSERT_NE(lm, nullptr);
    EXPECT_GT(lm->routeRefreshInterval, 0.f);
    EXPECT_LE(lm->routeRefreshInterval, 0.5f);  // a few times a second
    ASSERT_TRUE(lm->player && lm->bomb && lm->miniMap && lm->miniMapBombItem);
    engine::Minimap& map = *lm->miniMap;
    engine::Transform& player = lm->player->transform();
    engine::Transform& bomb = lm->bomb->transform();
    const Vec3 playerWas = player.position(), bombWas = bomb.position();
    const auto players = children("PlayerSpawnPoints"), bombs = children("BombSpawnPoints");
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(bombs[i]->gameObject().name());
        player.setPosition(players[i]->position() + Vec3(0, 0.95f, 0));
        bomb.setPosition(bombs[i]->position());
        lm->RefreshBombRoute();
        // The real path, from the mesh under the player to the mesh under the bomb.
        Vec3 a, b;
        ASSERT_TRUE(nav().samplePosition(player.position(), 2.5f, &a));
        ASSERT_TRUE(nav().samplePosition(bomb.position(), 2.5f, &b));
        std::vector<Vec3> path;
        ASSERT_TRUE(nav().calculatePath(a, b, path));
        ASSERT_EQ(map.route.size(), path.size() + 1);
        EXPECT_EQ(map.route.front(), player.position());
        for (size_t k = 0; k < path.size(); ++k) EXPECT_LT(glm::distance(map.route[k + 1], path[k]), 1e-3f) << k;
        EXPECT_LT(glm::distance(map.route.back(), bomb.position()), 2.5f);
        EXPECT_EQ(map.routeEnd.get(), lm->miniMapBombItem.get());
        // Drawn inside the map, and the marker leads out along it (every bomb is past the map's
        // edge from its start).
        const auto pieces = map.routeOnMap();
        ASSERT_FALSE(pieces.empty());
        for (const auto& [p, q] : pieces) EXPECT_LE(std::max(glm::length(p), glm::length(q)), 1.0001f);
        bool off = false;
        const engine::Vec2 marker = map.itemOnMap(*lm->miniMapBombItem, &off);
        ASSERT_TRUE(off);
        ASSERT_TRUE(map.routeExit());
        EXPECT_EQ(marker, *map.routeExit());
        EXPECT_LT(glm::distance(marker, pieces.back().second), 1e-4f) << "where the drawn route ends";
    }
    // A bomb high above the square: no path, so no route, and the marker points straight.
    bomb.setPosition({0, 40, 0});
    lm->RefreshBombRoute();
    EXPECT_TRUE(map.route.empty());
    EXPECT_FALSE(map.routeExit());
    player.setPosition(playerWas);
    bomb.setPosition(bombWas);
}

// The fountain is as round to walk against as it looks: all round its basin (3.6 m across the
// middle to the rim) the solid reaches past 3.2 m and nowhere beyond the rim.
TEST_F(TownPopulation, TheFountainsSolidIsRound) {
    ASSERT_TRUE(loaded);
    auto solidAt = [](float r, float deg) {
        const float a = deg * engine::math::kPi / 180;
        engine::RaycastHit hit;
        return engine::Physics::raycast(Vec3(r * std::sin(a), 3, r * std::cos(a)), Vec3(0, -1, 0), &hit, 3,
                                        1 << 0, engine::QueryTriggers::Ignore) &&
               hit.point.y > 0.5f;
    };
    for (float deg = 0; deg < 360; deg += 5) {
        SCOPED_TRACE(deg);
        EXPECT_TRUE(solidAt(3.2f, deg));
        EXPECT_FALSE(solidAt(3.65f, deg));
    }
}

TEST_F(TownPopulation, ThePetManagerSendsTheShippedPet) {
    ASSERT_TRUE(loaded);
    auto* pets = world().findComponent<game::PetManager>();
    ASSERT_NE(pets, nullptr);
    EXPECT_TRUE(pets->petPrefab && pets->petIcon);
    EXPECT_GT(pets->stopDistanceFromPlayer, pets->stopDistanceBeforeTarget);
    EXPECT_TRUE(pets->miniMap);
}

// Each loop has somewhere to go, and nothing solid stands on it: a townsman (0.3 m round) or a
// car (1.9 m wide) sweeps along every leg without touching a static collider.
TEST_F(TownPopulation, TownspeopleAndCarsMoveRoundClearLoops) {
    ASSERT_TRUE(loaded);
    const auto movers = world().findComponents<game::FollowWaypoints>();
    ASSERT_GE(movers.size(), 5u);
    int cars = 0;
    for (game::FollowWaypoints* m : movers) {
        SCOPED_TRACE(m->gameObject().name());
        game::WaypointGroup* group = m->waypointGroup.get();
        ASSERT_NE(group, nullptr);
        ASSERT_GE(group->wayPoints.size(), 4u);
        const bool car = m->gameObject().name().rfind("Car", 0) == 0;
        cars += car;
        const float radius = car ? 0.95f : 0.3f;
        const std::vector<float> heights = car ? std::vector<float>{1.0f} : std::vector<float>{0.5f, 1.4f};
        const size_t n = group->wayPoints.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3 a = group->wayPoints[i]->position(), b = group->wayPoints[(i + 1) % n]->position();
            EXPECT_GT(glm::distance(a, b), 2 * m->distanceThreshold) << "leg " << i;
            for (float h : heights) {
                const Vec3 from = a + Vec3(0, h, 0);
                const auto statics = [](const std::vector<engine::Collider*>& cs) {
                    return std::count_if(cs.begin(), cs.end(), [](engine::Collider* c) { return !c->attachedRigidbody(); });
                };
                EXPECT_EQ(statics(engine::Physics::overlapSphere(from, radius, engine::kAllLayers,
                                                                 engine::QueryTriggers::Ignore)),
                          0)
                    << "at point " << i;
                for (const engine::RaycastHit& hit : engine::Physics::sphereCastAll(
                         from, radius, b - a, glm::distance(a, b), engine::kAllLayers, engine::QueryTriggers::Ignore))
                    EXPECT_TRUE(hit.rigidbody) << "leg " << i << " meets " << hit.collider->gameObject().name();
            }
        }
    }
    EXPECT_GE(cars, 2);
}

}  // namespace
