// Navigation costs on a 200 m × 200 m town block with 60 buildings: the bake (at the default
// 0.3 m cells and at 0.5 m), and one frame of 100 agents walking to random destinations.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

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

void BM_NavAgents100Frame(benchmark::State& state) {
    World w;
    buildTown(w);
    NavSystem& nav = w.system<NavSystem>();
    if (!nav.bake(NavBakeSettings{})) {
        state.SkipWithError("bake failed");
        return;
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-95, 95);
    auto randomPoint = [&] {
        Vec3 p;
        do p = Vec3(pos(rng), 0, pos(rng));
        while (!nav.isOnMesh(p));
        return p;
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        GameObject& go = w.createObject("Agent");
        go.transform().setPosition(randomPoint());
        auto& a = go.addComponent<NavMeshAgent>();
        a.speed = 4;
        a.acceleration = 60;
        a.stoppingDistance = 0.5f;
        a.setDestination(randomPoint());
        agents.push_back(&a);
    }
    for (int i = 0; i < 30; ++i) w.step(1.f / 60.f);  // paths planned, everyone walking
    int moving = 0;
    for (auto _ : state) {
        w.step(1.f / 60.f);
        state.PauseTiming();
        moving = 0;
        for (NavMeshAgent* a : agents) {
            if (!a->hasPath() && !a->pathPending()) a->setDestination(randomPoint());
            moving += glm::length(a->velocity()) > 0.1f;
        }
        state.ResumeTiming();
    }
    state.counters["moving"] = moving;
}

}  // namespace

BENCHMARK(BM_NavBakeTown)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavAgents100Frame)->Unit(benchmark::kMicrosecond);
