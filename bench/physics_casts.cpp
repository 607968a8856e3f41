// Sphere casts through the physics layer against the same casts made directly on Bullet, in
// one scene of 2,000 static boxes on eight layers: the layer's overhead is the ratio of the
// two times. Also: ray casts and overlaps through the layer.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

constexpr int kCasts = 10000;
// Layer n is bit n, so layers 3 and 5 are masked out. With boxes dealt out as i % 8, that is 250
// boxes on each layer, and 1,500 of the 2,000 can be hit.
constexpr int kMask = ~((1 << 3) | (1 << 5));  // two of the eight layers left out
constexpr float kLength = 60.f;
constexpr float kRadius = 0.3f;

struct Cast {
    Vec3 origin, dir;
};

struct Town {
    std::unique_ptr<World> world;
    std::vector<Cast> casts;
    Town() {
        world = std::make_unique<World>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-100, 100), size(1, 12), h(2, 20), unit(-1, 1);
        for (int i = 0; i < 2000; ++i) {
            GameObject& go = world->createObject("Box");
            go.setLayer(i % 8);
            float height = h(rng);
            // Half the height goes into y, so a box of height 8 has its centre at 4 and stands on
            // the ground plane.
            go.transform().setPosition({pos(rng), height * 0.5f, pos(rng)});
            go.transform().setEulerAngles({0, unit(rng) * 180, 0});
            go.addComponent<BoxCollider>().setSize({size(rng), height, size(rng)});
        }
        for (int i = 0; i < kCasts; ++i) {
            // Scaling y by 0.2 keeps the casts close to level, so they run among the boxes rather
            // than into the sky. The direction must be normalized because the Bullet benchmark
            // multiplies it by kLength to get the end point.
            Vec3 d(unit(rng), unit(rng) * 0.2f, unit(rng));
            casts.push_back({{pos(rng), 1.5f, pos(rng)}, glm::normalize(d)});
        }
        // The only step this world gets. The benchmarks just query it, so every one of them meets
        // the same boxes.
        world->step(world->clock().fixedDeltaTime);
    }
};

// Built on the first call and then shared. Each benchmark calls this before its timed loop, so the
// building cost stays out of the figures.
Town& town() {
    static Town t;
    return t;
}

void BM_SphereCastLayer(benchmark::State& state) {
    Town& t = town();
    // The Physics calls name no world, so the town's must be the current one before the loop.
    t.world->makeCurrent();
    int hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass over the casts and can be compared
        // with the other sphere cast benchmark's.
        hits = 0;
        for (const Cast& c : t.casts) {
            RaycastHit hit;
            hits += Physics::sphereCast(c.origin, kRadius, c.dir, &hit, kLength, kMask);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["hits"] = hits;
    state.counters["casts/s"] = benchmark::Counter(double(kCasts) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SphereCastBullet(benchmark::State& state) {
    Town& t = town();
    auto* bw = static_cast<btCollisionWorld*>(t.world->system<PhysicsWorld>().nativeWorld());
    btSphereShape sphere(kRadius);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Cast& c : t.casts) {
            btVector3 from(c.origin.x, c.origin.y, c.origin.z);
            // Bullet takes end points, not a direction and length: from x = 10 along +x, the sweep
            // ends at x = 70. This conversion is inside the timing.
            Vec3 e = c.origin + c.dir * kLength;
            btVector3 to(e.x, e.y, e.z);
            // Must be new for each cast: it keeps the closest hit fraction so far, which would cut
            // the next sweep short.
            btCollisionWorld::ClosestConvexResultCallback cb(from, to);
            cb.m_collisionFilterMask = kMask;
            bw->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb, 0.f);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    state.counters["hits"] = hits;
    state.counters["casts/s"] = benchmark::Counter(double(kCasts) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SphereCastAllLayer(benchmark::State& state) {
    Town& t = town();
    t.world->makeCurrent();
    for (auto _ : state)
        for (const Cast& c : t.casts)
            benchmark::DoNotOptimize(Physics::sphereCastAll(c.origin, kRadius, c.dir, kLength, kMask));
}

void BM_RaycastLayer(benchmark::State& state) {
    Town& t = town();
    t.world->makeCurrent();
    for (auto _ : state)
        for (const Cast& c : t.casts) {
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::raycast(c.origin, c.dir, &hit, kLength, kMask));
        }
}

// Uses only the cast origins, with a radius of 5.
void BM_OverlapSphereLayer(benchmark::State& state) {
    Town& t = town();
    t.world->makeCurrent();
    for (auto _ : state)
        for (const Cast& c : t.casts) benchmark::DoNotOptimize(Physics::overlapSphere(c.origin, 5.f, kMask));
}

}  // namespace

// Registered alternately, twice each, so a drift in machine speed shows up as a difference between
// the two rounds.
BENCHMARK(BM_SphereCastBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCastAllLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapSphereLayer)->Unit(benchmark::kMillisecond);
