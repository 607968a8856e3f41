// Navigation costs on a 200 m × 200 m town block with 60 buildings: the bake (at the default
// 0.3 m cells and at 0.5 m), and one frame of 25, 50 and 100 agents walking to random
// destinations, through the engine's agents and through a raw Detour crowd in the same run.
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/static_geometry.h"

using namespace engine;

namespace {

// Ground plus 60 buildings on a 10 × 6 grid of plots with streets between them.
void buildTown(World& w) {
    GameObject& ground = w.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({200, 1, 200});
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-2, 2), size(8, 13), height(6, 24);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 6; ++j) {
            GameObject& b = w.createObject("Building");
            float h = height(rng);
            b.transform().setPosition({-90 + i * 20.f + 10 + jitter(rng), h * 0.5f, -90 + j * 30.f + 15 + jitter(rng)});
            b.addComponent<BoxCollider>().setSize({size(rng), h, size(rng) * 1.5f});
        }
}

void BM_NavBakeTown(benchmark::State& state) {
    World w;
    buildTown(w);
    StaticGeometry g = collectStaticGeometry(w);
    NavBakeSettings s;
    s.cellSize = float(state.range(0)) / 10.f;
    NavSystem& nav = w.system<NavSystem>();
    for (auto _ : state) {
        if (!nav.bake(g, s)) state.SkipWithError("bake failed");
    }
    state.counters["polys"] = nav.polygonCount();
}

// The same walkers, through the engine's layer (agents on scene objects: settings, the crowd,
// arrival, transforms) and through a raw Detour crowd on the same mesh with the same
// parameters; agents that arrive get a new destination outside the timing.
struct Walkers {
    World w;
    NavSystem* nav = nullptr;
    std::mt19937 rng{11};
    bool ok = false;

    Walkers() {
        buildTown(w);
        nav = &w.system<NavSystem>();
        ok = nav->bake(NavBakeSettings{});
    }
    Vec3 randomPoint() {
        std::uniform_real_distribution<float> pos(-95, 95);
        Vec3 p;
        do p = Vec3(pos(rng), 0, pos(rng));
        while (!nav->isOnMesh(p));
        return p;
    }
};

void BM_NavAgentsFrame(benchmark::State& state) {
    Walkers s;
    if (!s.ok) {
        state.SkipWithError("bake failed");
        return;
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& go = s.w.createObject("Agent");
        go.transform().setPosition(s.randomPoint());
        auto& a = go.addComponent<NavMeshAgent>();
        a.speed = 4;
        a.acceleration = 60;
        a.stoppingDistance = 0.5f;
        a.setDestination(s.randomPoint());
        agents.push_back(&a);
    }
    for (int i = 0; i < 30; ++i) s.w.step(1.f / 60.f);  // paths planned, everyone walking
    int moving = 0;
    for (auto _ : state) {
        s.nav->afterTick(s.w);  // the layer's whole frame (the clock's frame time stays 1/60 s)
        state.PauseTiming();
        moving = 0;
        for (NavMeshAgent* a : agents) {
            if (!a->hasPath() && !a->pathPending()) a->setDestination(s.randomPoint());
            moving += glm::length(a->velocity()) > 0.1f;
        }
        state.ResumeTiming();
    }
    state.counters["moving"] = moving;
}

void BM_RawCrowdFrame(benchmark::State& state) {
    Walkers s;
    if (!s.ok) {
        state.SkipWithError("bake failed");
        return;
    }
    auto* mesh = static_cast<dtNavMesh*>(s.nav->nativeMesh());
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    query->init(mesh, 2048);
    crowd->init(512, 5.f, mesh);
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &oa);
    dtQueryFilter filter;
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 60;
    p.maxSpeed = 4;
    p.collisionQueryRange = p.radius * 12.f;
    p.pathOptimizationRange = p.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    auto target = [&](int slot) {
        Vec3 to = s.randomPoint();
        const float ext[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float at[3];
        query->findNearestPoly(&to.x, ext, &filter, &ref, at);
        crowd->requestMoveTarget(slot, ref, at);
        return Vec3(at[0], at[1], at[2]);
    };
    std::vector<Vec3> targets, positions(size_t(state.range(0)));
    for (int i = 0; i < state.range(0); ++i) {
        Vec3 from = s.randomPoint();
        int slot = crowd->addAgent(&from.x, &p);
        targets.push_back(target(slot));
    }
    for (int i = 0; i < 30; ++i) crowd->update(1.f / 60.f, nullptr);
    int moving = 0;
    for (auto _ : state) {
        crowd->update(1.f / 60.f, nullptr);
        for (int i = 0; i < state.range(0); ++i) {
            const float* at = crowd->getAgent(i)->npos;
            positions[size_t(i)] = Vec3(at[0], at[1], at[2]);
        }
        benchmark::DoNotOptimize(positions.data());
        state.PauseTiming();
        moving = 0;
        for (int i = 0; i < state.range(0); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            if (glm::length(positions[size_t(i)] - targets[size_t(i)]) <= 0.5f) targets[size_t(i)] = target(i);
            moving += dtVlen(ag->vel) > 0.1f;
        }
        state.ResumeTiming();
    }
    state.counters["moving"] = moving;
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
}

TD_RATIO("navigation frame / raw Detour crowd, 25 agents", "BM_NavAgentsFrame/25", "BM_RawCrowdFrame/25", 1.1);
TD_RATIO("navigation frame / raw Detour crowd, 50 agents", "BM_NavAgentsFrame/50", "BM_RawCrowdFrame/50", 1.1);
TD_RATIO("navigation frame / raw Detour crowd, 100 agents", "BM_NavAgentsFrame/100", "BM_RawCrowdFrame/100", 1.1);

}  // namespace

BENCHMARK(BM_NavBakeTown)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavAgentsFrame)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCrowdFrame)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

TD_BENCH_MAIN()
