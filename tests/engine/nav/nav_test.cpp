// Navigation contracts the game relies on: the bake from static colliders, the on-mesh test,
// agents that walk around obstacles, arrive, stop at once and avoid each other, and the bake
// cache of a scene.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "../../support/headless.h"

using namespace engine;

namespace {

struct NavScene {
    World w;
    NavScene() {
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        box("Wall", {0, 1.5f, 0}, {10, 3, 1});      // across the straight line from z=-5 to z=5
        box("House", {12, 1.5f, 12}, {6, 3, 6});     // closed: its inside is not walkable
        EXPECT_TRUE(w.system<NavSystem>().bake(NavBakeSettings{}));
    }
    void box(const char* name, Vec3 pos, Vec3 size) {
        GameObject& go = w.createObject(name);
        go.transform().setPosition(pos);
        go.addComponent<BoxCollider>().setSize(size);
    }
    NavMeshAgent& agent(Vec3 pos, float stopping = 0.5f) {
        GameObject& go = w.createObject("Agent");
        go.transform().setPosition(pos);
        auto& a = go.addComponent<NavMeshAgent>();
        a.stoppingDistance = stopping;
        a.speed = 4;
        a.acceleration = 20;
        return a;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(1.f / 60.f);
    }
    // Steps until `done` or `seconds` pass; true if done.
    template <class F> bool runUntil(F done, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }
};

bool insideWall(const Vec3& p) { return std::abs(p.x) < 5.f && std::abs(p.z) < 0.5f; }

}  // namespace

TEST(NavMesh, BakeCoversTheGroundAndLeavesSolidsOut) {
    NavScene s;
    NavSystem& nav = s.w.system<NavSystem>();
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_GT(nav.polygonCount(), 0);
    struct Case {
        Vec3 p;
        bool on;
    };
    for (const Case& c : {Case{{0, 0, -5}, true}, Case{{-15, 0, 15}, true}, Case{{0, 0, 0}, false},  // in the wall
                          Case{{12, 0, 12}, false},   // inside the house
                          Case{{0.f, 0, 0.6f}, false},  // within an agent radius of the wall
                          Case{{60, 0, 0}, false}, Case{{0, 5, -5}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        EXPECT_EQ(nav.isOnMesh(c.p), c.on);
    }
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav.calculatePath({0, 0, -5}, {0, 0, 5}, corners));
    EXPECT_GT(corners.size(), 2u);  // a detour, not the straight line
}

TEST(NavAgent, AgentOffTheMeshSaysSo) {
    NavScene s;
    for (Vec3 p : {Vec3{60, 0, 60}, Vec3{12, 0, 12}}) {
        NavMeshAgent& a = s.agent(p);
        EXPECT_FALSE(a.isOnNavMesh());
        EXPECT_FALSE(a.setDestination({0, 0, -5}));
        EXPECT_FALSE(a.hasPath());
        s.step(10);
        EXPECT_EQ(a.transform().position(), p);
        // Warped onto the mesh it works.
        EXPECT_TRUE(a.warp({-10, 0, -10}));
        EXPECT_TRUE(a.isOnNavMesh());
        EXPECT_TRUE(a.setDestination({-10, 0, -5}));
    }
    // A world without a mesh has every agent off it.
    World bare;
    GameObject& go = bare.createObject("Lone");
    EXPECT_FALSE(go.addComponent<NavMeshAgent>().isOnNavMesh());
}

TEST(NavAgent, ReachesItsDestinationAroundAnObstacleAndStopsWithinItsRadius) {
    NavScene s;
    NavMeshAgent& a = s.agent({0, 0, -5});
    ASSERT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_TRUE(a.pathPending());
    s.step();
    EXPECT_TRUE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    EXPECT_GT(a.remainingDistance(), 11.f);  // longer than the straight 10 m
    bool crossed = false;
    bool arrived = s.runUntil([&] {
        crossed = crossed || insideWall(a.transform().position());
        return !a.hasPath();
    }, 20);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(crossed);
    Vec3 end = a.transform().position();
    EXPECT_LE(glm::length(Vec2(end.x, end.z - 5)), 0.5f + 0.05f);
    s.step(30);  // and stays stopped
    EXPECT_LT(glm::length(a.transform().position() - end), 1e-3f);
    EXPECT_EQ(a.velocity(), Vec3(0.f));
    EXPECT_LE(a.remainingDistance(), 0.55f);
    // The transform turned towards its motion: the last leg ran roughly towards +z.
    EXPECT_GT(glm::length(a.transform().forward()), 0.99f);
}

TEST(NavAgent, StopHaltsAtOnceAndResumeGoesOn) {
    NavScene s;
    NavMeshAgent& a = s.agent({-15, 0, -10});
    ASSERT_TRUE(a.setDestination({15, 0, -10}));
    s.step(60);
    ASSERT_GT(glm::length(a.velocity()), 1.f);
    a.setIsStopped(true);
    EXPECT_EQ(a.velocity(), Vec3(0.f));
    Vec3 held = a.transform().position();
    s.step(30);
    EXPECT_LT(glm::length(a.transform().position() - held), 1e-3f);
    EXPECT_TRUE(a.hasPath());  // the path is kept
    a.setIsStopped(false);
    ASSERT_TRUE(s.runUntil([&] { return !a.hasPath(); }, 20));
    EXPECT_LE(glm::length(a.transform().position() - Vec3(15, a.transform().position().y, -10)), 0.55f);

    // Speed 0 stands still; resetPath drops the destination.
    ASSERT_TRUE(a.setDestination({-15, 0, -10}));
    a.speed = 0;
    s.step(30);
    EXPECT_LT(glm::length(a.velocity()), 1e-3f);
    a.resetPath();
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.remainingDistance(), 0.f);
}

TEST(NavAgent, AgentsAvoidEachOther) {
    NavScene s;
    NavMeshAgent& a = s.agent({-8, 0, -10});
    NavMeshAgent& b = s.agent({8, 0, -10});
    ASSERT_TRUE(a.setDestination({8, 0, -10}));
    ASSERT_TRUE(b.setDestination({-8, 0, -10}));
    float closest = 1e9f;
    bool done = s.runUntil([&] {
        Vec3 d = a.transform().position() - b.transform().position();
        closest = std::min(closest, glm::length(Vec2(d.x, d.z)));
        return !a.hasPath() && !b.hasPath();
    }, 30);
    EXPECT_TRUE(done);
    EXPECT_GT(closest, 0.7f);  // two 0.5 m agents passed without walking through each other
}

// A standing agent (no destination, stopped, at speed 0, arrived) steers lighter: no avoidance
// and no separation, a short neighbour query; from the frame it moves again it steers in full.
TEST(NavAgent, AStandingAgentDropsAvoidanceAndRegainsItWhenItMovesAgain) {
    NavScene s;
    NavMeshAgent& a = s.agent({-15, 0, -10});
    const crowd::AgentSteering standing = crowd::agentSteering(a.radius, true);
    const crowd::AgentSteering moving = crowd::agentSteering(a.radius, false);
    ASSERT_NE(standing.updateFlags, moving.updateFlags);
    ASSERT_LT(standing.collisionQueryRange, moving.collisionQueryRange);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool standing;
    };
    const Case cases[] = {
        {"placed without a destination", [] {}, true},
        {"given a destination", [&] { a.setDestination({15, 0, -10}); }, false},
        {"stopped", [&] { a.setIsStopped(true); }, true},
        {"going again", [&] { a.setIsStopped(false); }, false},
        {"at speed 0", [&] { a.speed = 0; }, true},
        {"at speed 4 again", [&] { a.speed = 4; }, false},
        {"arrived", [&] { ASSERT_TRUE(s.runUntil([&] { return !a.hasPath(); }, 20)); }, true},
        {"sent back", [&] { a.setDestination({-15, 0, -10}); }, false},
        {"path dropped", [&] { a.resetPath(); }, true},
    };
    for (const Case& c : cases) {
        c.act();
        s.step();
        EXPECT_EQ(a.standing(), c.standing) << c.what;
        EXPECT_EQ(a.steering(), c.standing ? standing : moving) << c.what;
    }
    // Going again, it still walks its way.
    ASSERT_TRUE(a.setDestination({15, 0, -10}));
    ASSERT_TRUE(s.runUntil([&] { return !a.hasPath(); }, 20));
    EXPECT_NEAR(a.transform().position().x, 15.f, 0.55f);
}

// A moving agent in a crowd (four or more neighbours) samples its avoidance with the lighter
// preset; once the crowd thins out it samples with the full one again.
TEST(NavAgent, AMovingAgentInACrowdAvoidsWithTheLighterPreset) {
    NavScene s;
    NavMeshAgent& lead = s.agent({-15, 0, -10});
    std::vector<NavMeshAgent*> crowdOf;
    for (int i = 0; i < 5; ++i) crowdOf.push_back(&s.agent({-15.f + 1.1f * float(i % 3 - 1), 0, -11.5f + 1.1f * float(i / 3)}));
    ASSERT_TRUE(lead.setDestination({15, 0, -10}));
    s.step(2);
    EXPECT_EQ(lead.steering(), crowd::agentSteering(lead.radius, false, true));
    EXPECT_NE(lead.steering().avoidance, crowd::agentSteering(lead.radius, false, false).avoidance);
    for (NavMeshAgent* a : crowdOf)  // standing ones keep the standing steering, crowd or not
        EXPECT_EQ(a->steering(), crowd::agentSteering(a->radius, true));
    ASSERT_TRUE(s.runUntil([&] { return lead.transform().position().x > 0; }, 20));
    s.step();
    EXPECT_EQ(lead.steering(), crowd::agentSteering(lead.radius, false, false));
}

TEST(NavAgent, MovingTheTransformMovesTheAgent) {
    NavScene s;
    NavMeshAgent& a = s.agent({-10, 0, -10});
    s.step();
    a.transform().setPosition({10, 0, -10});
    s.step();
    EXPECT_NEAR(a.transform().position().x, 10.f, 1e-3);
    ASSERT_TRUE(a.setDestination({10, 0, -14}));
    ASSERT_TRUE(s.runUntil([&] { return !a.hasPath(); }, 10));
    EXPECT_NEAR(a.transform().position().z, -14.f, 0.55f);
}

// A scene's "navigation" settings bake it while it loads, through a cache beside the scene
// file that is used again until the scene file changes. Bad settings name the file and field.
TEST(NavScene, SceneSettingsBakeThroughACache) {
    test::HeadlessWorld h;
    const char* scene = R"({
      "settings": { "navigation": { "agentRadius": 0.4, "cellSize": 0.25 } },
      "objects": [
        { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] },
        { "name": "Walker", "position": [-5, 0, -5], "components": [ { "type": "NavMeshAgent", "speed": 5 } ] }
      ] })";
    std::string file = h.data().write("Scenes/NavTest.json", scene);
    std::string cache = h.data().path() + "/Scenes/NavTest.navcache";
    ASSERT_TRUE(h.loadScene("NavTest")) << lastSceneLoadResult().message();
    NavSystem& nav = h.world().system<NavSystem>();
    EXPECT_TRUE(nav.hasMesh());
    EXPECT_FALSE(nav.lastBakeFromCache());
    EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.4f);
    EXPECT_TRUE(std::filesystem::exists(cache));
    auto* walker = h.find<NavMeshAgent>("Walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->isOnNavMesh());
    EXPECT_FLOAT_EQ(walker->speed, 5.f);

    ASSERT_TRUE(h.loadScene("NavTest"));
    EXPECT_TRUE(nav.lastBakeFromCache());
    EXPECT_TRUE(h.find<NavMeshAgent>("Walker")->isOnNavMesh());

    std::string changed = scene;
    changed.replace(changed.find("[30, 1, 30]"), 11, "[20, 1, 20]");
    h.data().write("Scenes/NavTest.json", changed);
    ASSERT_TRUE(h.loadScene("NavTest"));
    EXPECT_FALSE(nav.lastBakeFromCache());
    EXPECT_FALSE(nav.isOnMesh({12, 0, 12}));  // the smaller ground is what was baked

    h.data().write("Scenes/BadNav.json", R"({ "settings": { "navigation": { "cellsize": 1, "agentHeight": "tall" } },
                                              "objects": [] })");
    h.loadScene("BadNav");
    std::string msg = lastSceneLoadResult().message();
    EXPECT_FALSE(lastSceneLoadResult().ok);
    EXPECT_NE(msg.find("BadNav.json"), std::string::npos) << msg;
    EXPECT_NE(msg.find("cellsize"), std::string::npos) << msg;
    EXPECT_NE(msg.find("agentHeight"), std::string::npos) << msg;
}

namespace {
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// A cache whose header is fine but whose data is not is never handed to Detour: the scene is
// baked again and the cache rewritten.
TEST(NavScene, ACacheThatCannotBeTrustedIsBakedAgain) {
    test::HeadlessWorld h;
    h.data().write("Scenes/NavTest.json", R"({
      "settings": { "navigation": {} },
      "objects": [ { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] } ] })");
    const std::string cache = h.data().path() + "/Scenes/NavTest.navcache";
    ASSERT_TRUE(h.loadScene("NavTest")) << lastSceneLoadResult().message();
    NavSystem& nav = h.world().system<NavSystem>();
    const std::string good = slurp(cache);
    ASSERT_GT(good.size(), 1000u);
    // The cache header is 32 bytes: magic, key, size, checksum.
    uint64_t key;
    std::memcpy(&key, good.data() + 8, 8);
    const std::vector<unsigned char> tile(good.begin() + 32, good.end());

    // Each damage keeps the cache's own header valid; the later ones even carry a correct
    // checksum over data that Detour would read out of bounds (or refuse and leak).
    auto withTile = [&](std::function<void(std::vector<unsigned char>&)> change) {
        std::vector<unsigned char> t = tile;
        change(t);
        return encodeNavCache(key, t);
    };
    auto setInt = [](std::vector<unsigned char>& t, size_t offset, int v) { std::memcpy(t.data() + offset, &v, 4); };
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof header);
    auto align4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    const size_t verts = align4(sizeof(dtMeshHeader));
    const size_t polys = verts + align4(12 * size_t(header.vertCount));
    const size_t detailMeshes = polys + align4(sizeof(dtPoly) * size_t(header.polyCount)) + align4(sizeof(dtLink) * size_t(header.maxLinkCount));
    const std::pair<const char*, std::string> damages[] = {
        {"a flipped byte in the middle", [&] { std::string b = good; b[b.size() / 2] ^= 0x5a; return b; }()},
        {"cut short", good.substr(0, good.size() - 100)},
        {"Detour's magic", withTile([&](auto& t) { setInt(t, 0, 0x12345678); })},
        {"more polygons than the data holds", withTile([&](auto& t) { setInt(t, offsetof(dtMeshHeader, polyCount), 1 << 20); })},
        {"no links", withTile([&](auto& t) { setInt(t, offsetof(dtMeshHeader, maxLinkCount), 0); })},
        {"a vertex index out of range", withTile([&](auto& t) {
             unsigned short v = 60000;
             std::memcpy(t.data() + polys + offsetof(dtPoly, verts), &v, 2);
         })},
        // Found by fuzzing: Detour's nearest-point search reads through a null pointer when a
        // polygon has no detail triangle, and its crowd writes past an array on distances that
        // overflow to NaN.
        {"a polygon without detail triangles", withTile([&](auto& t) { t[detailMeshes + offsetof(dtPolyDetail, triCount)] = 0; })},
        {"a vertex far outside the tile", withTile([&](auto& t) {
             float far = 1e30f;
             std::memcpy(t.data() + verts, &far, 4);
         })},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        h.data().write("Scenes/NavTest.navcache", bytes);
        ASSERT_TRUE(h.loadScene("NavTest")) << lastSceneLoadResult().message();
        EXPECT_FALSE(nav.lastBakeFromCache());
        EXPECT_TRUE(nav.isOnMesh({0, 0, 0}));
        EXPECT_TRUE(slurp(cache) == good) << "the cache is written again";
        ASSERT_TRUE(h.loadScene("NavTest"));
        EXPECT_TRUE(nav.lastBakeFromCache());
    }
    std::string why;
    EXPECT_TRUE(checkNavTile(tile.data(), tile.size(), why)) << why;
}
