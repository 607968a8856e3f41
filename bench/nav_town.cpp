// Navigation costs on a 200 m × 200 m town block with 60 buildings: the bake (at the default
// 0.3 m cells and at 0.5 m), and one frame of 25, 50 and 100 agents walking to random
// destinations, through the engine's agents and through a raw Detour crowd in the same run.
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "bench/raw_crowd_tuning.h"
#include "engine/core/world.h"
#include "engine/nav/crowd_tuning.h"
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

// Both sides step in turn inside one iteration, each timed on its own, so a load spike on a
// shared machine falls on both alike; the "ratio" counter is layer time over raw time.
void BM_NavLayerAndRawCrowd(benchmark::State& state) {
    const int n = int(state.range(0));
    Walkers s;
    if (!s.ok) {
        state.SkipWithError("bake failed");
        return;
    }
    // The same points for both sides: starts, then destinations in turn.
    std::vector<Vec3> points;
    for (int i = 0; i < 4096; ++i) points.push_back(s.randomPoint());
    size_t nextLayer = 0, nextRaw = 0;
    auto pick = [&](size_t& next) { return points[next++ % points.size()]; };
    // The engine's agents.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        GameObject& go = s.w.createObject("Agent");
        go.transform().setPosition(pick(nextLayer));
        auto& a = go.addComponent<NavMeshAgent>();
        a.speed = 4;
        a.acceleration = 60;
        a.stoppingDistance = 0.5f;
        agents.push_back(&a);
    }
    for (NavMeshAgent* a : agents) a->setDestination(pick(nextLayer));
    // A raw crowd on the same mesh with the parameters the layer gives its agents.
    auto* mesh = static_cast<dtNavMesh*>(s.nav->nativeMesh());
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    query->init(mesh, engine::crowd::kQueryNodes);
    crowd->init(engine::crowd::kMaxAgents, engine::crowd::kMaxAgentRadius, mesh);
    td_bench::setAvoidancePresets(*crowd);
    dtQueryFilter filter;
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 60;
    p.maxSpeed = 4;
    td_bench::steer(p, false, false);
    auto target = [&](int slot) {
        Vec3 to = pick(nextRaw);
        const float ext[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float at[3];
        query->findNearestPoly(&to.x, ext, &filter, &ref, at);
        crowd->requestMoveTarget(slot, ref, at);
        return Vec3(at[0], at[1], at[2]);
    };
    std::vector<Vec3> targets;
    std::vector<Vec3> positions(static_cast<size_t>(n), Vec3(0.f));
    std::vector<int> slots;
    for (int i = 0; i < n; ++i) {
        Vec3 from = pick(nextRaw);
        slots.push_back(crowd->addAgent(&from.x, &p));
    }
    for (int slot : slots) targets.push_back(target(slot));
    for (int i = 0; i < 30; ++i) {  // paths planned, everyone walking
        s.w.step(1.f / 60.f);
        crowd->update(1.f / 60.f, nullptr);
    }

    using Clock = std::chrono::steady_clock;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.nav->afterTick(s.w);  // the layer's whole frame (the clock's frame time stays 1/60 s)
        auto t1 = Clock::now();
        crowd->update(1.f / 60.f, nullptr);
        for (int i = 0; i < n; ++i) {
            const float* at = crowd->getAgent(i)->npos;
            positions[size_t(i)] = Vec3(at[0], at[1], at[2]);
        }
        benchmark::DoNotOptimize(positions.data());
        auto t2 = Clock::now();
        layer += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        // New destinations for those that arrived, on both sides, outside the timing.
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() && !a->pathPending()) a->setDestination(pick(nextLayer));
        for (int i = 0; i < n; ++i)
            if (glm::length(positions[size_t(i)] - targets[size_t(i)]) <= 0.5f) targets[size_t(i)] = target(i);
        for (int i = 0; i < n; ++i) td_bench::follow(*crowd, i, p.maxSpeed, false);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["layer_us"] = layer / iterations * 1e6;
    state.counters["raw_us"] = raw / iterations * 1e6;
    state.counters["ratio"] = raw > 0 ? layer / raw : 0;
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
}

TD_COUNTER_GOAL("navigation layer frame / raw Detour crowd, 25 agents", "BM_NavLayerAndRawCrowd/25/manual_time", "ratio", 1.1);
TD_COUNTER_GOAL("navigation layer frame / raw Detour crowd, 50 agents", "BM_NavLayerAndRawCrowd/50/manual_time", "ratio", 1.1);
TD_COUNTER_GOAL("navigation layer frame / raw Detour crowd, 100 agents", "BM_NavLayerAndRawCrowd/100/manual_time", "ratio", 1.1);

}  // namespace

BENCHMARK(BM_NavBakeTown)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavLayerAndRawCrowd)->Arg(25)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

TD_BENCH_MAIN()
