// Soldiers engaging the player in the "Town Scene": the headless cost of one frame with 25, 30,
// 50 and 100 soldiers hunting the player (mean and 99th percentile), and, in the same run, what
// the libraries alone take for the same work: one Detour crowd update of the same agents per
// frame, and Bullet's step and casts (as many sight casts and shots per frame as the game made)
// on a copy of the same colliders. The game's own share is the frame less the libraries'.
//
// Targets: 30 soldiers at most 0.5 ms mean and 2 ms p99 a frame; 100 soldiers at most 4.5 times
// what 25 cost; the game's share no more than the libraries'.
//
// The scene is loaded as shipped; an NPC Manager and a navigation bake are added when the
// scene has none yet.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/static_geometry.h"
#include "engine/runtime/engine_types.h"
#include "game/combat/fps_player.h"
#include "game/combat/fps_rigidbody_walker.h"
#include "game/combat/npc_attack.h"
#include "game/combat/npc_registry.h"
#include "game/game_types.h"
#include "game/npc/ai.h"

namespace {

using engine::Vec3;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmUpFrames = 360;  // the soldiers close in and start shooting
constexpr int kFrames = 600;

engine::NavBakeSettings bakeSettings() {
    engine::NavBakeSettings s;
    s.agentRadius = 0.4f;
    return s;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Town {
    engine::World world;
    game::FPSPlayer* player = nullptr;
    std::vector<game::AI*> soldiers;

    explicit Town(int count) {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        world.makeCurrent();
        world.system<engine::Input>();
        auto r = engine::loadSceneFile(world, TD_SOURCE_DIR "/data/Scenes/Town Scene.json");
        if (!r.ok) throw std::runtime_error(r.message());
        engine::NavSystem& nav = world.system<engine::NavSystem>();
        if (!nav.hasMesh() && !nav.bake(bakeSettings())) throw std::runtime_error("the town does not bake");
        if (!world.find("NPC Manager")) world.createObject("NPC Manager").addComponent<game::NPCRegistry>();
        world.step(kFrame);
        player = world.findComponent<game::FPSPlayer>();
        if (!player) throw std::runtime_error("no player in the town");
        player->invulnerable = true;

        std::string err;
        auto soldier = engine::Resources::load<engine::Template>("Templates/NPC/Soldier", &err);
        if (!soldier) throw std::runtime_error(err);
        // Hunting soldiers from all around, 25 to 45 m out: they run in and shoot.
        engine::GameObject& holder = world.createObject("Holder");
        holder.setActive(false);
        const Vec3 at = player->transform().position();
        for (int i = 0; soldiers.size() < size_t(count) && i < count * 20; ++i) {
            const float angle = float(i) * 2.39996f;  // the golden angle: evenly spread
            const float dist = 25 + 20 * float(i % 7) / 6;
            Vec3 p = at + Vec3(std::sin(angle) * dist, 0, std::cos(angle) * dist), onMesh;
            if (!nav.samplePosition(p, 1.5f, &onMesh)) continue;
            engine::GameObject& go = engine::instantiate(*soldier, onMesh, engine::math::lookRotation(at - onMesh),
                                                         &holder.transform());
            game::AI* ai = go.component<game::AI>();
            ai->huntPlayer = true;
            go.transform().setParent(nullptr, true);
            soldiers.push_back(ai);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) world.step(kFrame);
    }

    int sightCasts() const {
        int n = 0;
        for (game::AI* s : soldiers) n += s->sightCasts;
        return n;
    }
    int shots() const {
        int n = 0;
        for (game::AI* s : soldiers) n += s->NPCAttackComponent->totalShots;
        return n;
    }
    int engaged() {
        int n = 0;
        for (game::AI* s : soldiers) n += world.scheduler().isRunning(s->attackRoutine());
        return n;
    }
};

// Detour alone: a crowd of the same agents on the same bake, re-planning towards the player
// on the soldiers' 0.3 s ticks, updated once a frame.
double rawCrowdFrameMs(Town& t, int frames) {
    std::vector<unsigned char> blob;
    std::string err;
    if (!engine::bakeNavData(engine::collectStaticGeometry(t.world), bakeSettings(), blob, err))
        throw std::runtime_error(err);
    auto* data = static_cast<unsigned char*>(dtAlloc(int(blob.size()), DT_ALLOC_PERM));
    std::memcpy(data, blob.data(), blob.size());
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(data, int(blob.size()), DT_TILE_FREE_DATA);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 2048);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(int(t.soldiers.size()), 5.f, mesh);
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &oa);
    dtQueryFilter filter;
    const float ext[3] = {2, 4, 2};
    const Vec3 target = t.player->transform().position();
    dtPolyRef targetRef = 0;
    float targetPos[3];
    query->findNearestPoly(&target.x, ext, &filter, &targetRef, targetPos);
    std::vector<int> ids;
    for (game::AI* s : t.soldiers) {
        engine::NavMeshAgent& a = *s->agent;
        dtCrowdAgentParams p{};
        p.radius = a.radius;
        p.height = a.height;
        p.maxAcceleration = a.acceleration;
        p.maxSpeed = std::max(a.speed, s->runSpeed * 0.5f);
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        const Vec3 pos = s->transform().position();
        ids.push_back(crowd->addAgent(&pos.x, &p));
    }
    Clock::duration spent{};
    for (int f = 0; f < frames; ++f) {
        const auto start = Clock::now();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] >= 0 && int(i % 18) == f % 18) crowd->requestMoveTarget(ids[i], targetRef, targetPos);
        crowd->update(kFrame, nullptr);
        spent += Clock::now() - start;
    }
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return ms(spent) / frames;
}

// Bullet alone: a dynamics world with a copy of every collider of the town where it stands now
// (the town static, the soldiers' parts kinematic and nudged every frame as the soldiers move
// them, the player a dynamic capsule), stepped at the game's fixed step, with as many all-hit
// sphere casts (sight) and ray casts (shots) per frame from the soldiers' eyes to the player as
// the game made.
struct AllConvexHits : btCollisionWorld::ConvexResultCallback {
    int hits = 0;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
        ++hits;
        return m_closestHitFraction;
    }
};

double rawBulletFrameMs(Town& t, double sightPerFrame, double shotsPerFrame, int frames) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bw(&dispatcher, &broadphase, &solver, &config);
    bw.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> moving;
    for (engine::Collider* c : t.world.findComponents<engine::Collider>()) {
        if (!c->inWorld() || c->isTrigger()) continue;
        const Vec3 s = c->transform().lossyScale();
        std::unique_ptr<btCollisionShape> shape;
        if (auto* b = dynamic_cast<engine::BoxCollider*>(c))
            shape = std::make_unique<btBoxShape>(btVector3(b->size().x * s.x, b->size().y * s.y, b->size().z * s.z) * 0.5f);
        else if (auto* sp = dynamic_cast<engine::SphereCollider*>(c))
            shape = std::make_unique<btSphereShape>(sp->radius() * s.x);
        else if (auto* cap = dynamic_cast<engine::CapsuleCollider*>(c))
            shape = std::make_unique<btCapsuleShape>(cap->radius(), std::max(0.f, cap->height() - 2 * cap->radius()));
        else
            continue;
        const Vec3 centre = c->transform().transformPoint(c->center());
        const engine::Quat q = c->transform().rotation();
        const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(centre.x, centre.y, centre.z));
        const bool player = c->gameObject().componentInParent<game::FPSPlayer>() != nullptr;
        const bool soldier = c->gameObject().componentInParent<game::AI>() != nullptr;
        const float mass = player ? 70.f : 0.f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
        body->setWorldTransform(pose);
        if (player) body->setAngularFactor(0);
        if (soldier) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
            moving.push_back(body.get());
        }
        bw.addRigidBody(body.get(), 1 << c->gameObject().layer(), -1);
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
    }
    const Vec3 body = t.player->transform().position() + Vec3(0, 0.475f, 0);
    const int mask = t.soldiers.front()->searchMask;
    const float fixed = t.world.clock().fixedDeltaTime;
    btSphereShape sphere(0.35f * 0.4f);
    double sightDue = 0, shotsDue = 0;
    size_t next = 0;
    int found = 0;
    Clock::duration spent{};
    for (int f = 0; f < frames; ++f) {
        sightDue += sightPerFrame;
        shotsDue += shotsPerFrame;
        const btVector3 nudge(0.001f * ((f & 1) ? 1 : -1), 0, 0);
        const auto start = Clock::now();
        for (btRigidBody* k : moving) {
            btTransform pose = k->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + nudge);
            k->setWorldTransform(pose);
        }
        bw.stepSimulation(kFrame, 4, fixed);
        for (; sightDue >= 1; sightDue -= 1) {
            const Vec3 eye = t.soldiers[next++ % t.soldiers.size()]->transform().position() + Vec3(0, 1.65f, 0);
            AllConvexHits cb;
            cb.m_collisionFilterMask = mask;
            bw.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), btVector3(eye.x, eye.y, eye.z)),
                               btTransform(btQuaternion::getIdentity(), btVector3(body.x, body.y, body.z)), cb, 0.f);
            found += cb.hits;
        }
        for (; shotsDue >= 1; shotsDue -= 1) {
            const Vec3 eye = t.soldiers[next++ % t.soldiers.size()]->transform().position() + Vec3(0, 1.65f, 0);
            btCollisionWorld::AllHitsRayResultCallback cb(btVector3(eye.x, eye.y, eye.z), btVector3(body.x, body.y, body.z));
            cb.m_collisionFilterMask = mask;
            bw.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
            found += cb.m_collisionObjects.size();
        }
        spent += Clock::now() - start;
    }
    for (auto& b : bodies) bw.removeRigidBody(b.get());
    benchmark::DoNotOptimize(found);
    return ms(spent) / frames;
}

std::map<int, double>& meanBySize() {
    static std::map<int, double> m;
    return m;
}

void BM_SoldiersEngaging(benchmark::State& state) {
    const int count = int(state.range(0));
    Town t(count);
    const int sight0 = t.sightCasts(), shots0 = t.shots();
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        const auto start = Clock::now();
        t.world.step(kFrame);
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000);
        frames.push_back(took);
    }
    const int n = int(frames.size());
    double mean = 0;
    for (double f : frames) mean += f;
    mean /= n;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[std::min(size_t(n - 1), size_t(n * 0.99))];

    const double sightPerFrame = double(t.sightCasts() - sight0) / n;
    const double shotsPerFrame = double(t.shots() - shots0) / n;
    const double crowd = rawCrowdFrameMs(t, n);
    const double bullet = rawBulletFrameMs(t, sightPerFrame, shotsPerFrame, n);
    const double libraries = crowd + bullet;
    meanBySize()[count] = mean;

    state.counters["soldiers"] = double(t.soldiers.size());
    state.counters["engaged"] = t.engaged();
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = p99;
    state.counters["sight_per_frame"] = sightPerFrame;
    state.counters["shots_per_frame"] = shotsPerFrame;
    state.counters["detour_ms"] = crowd;
    state.counters["bullet_ms"] = bullet;
    state.counters["game_ms"] = mean - libraries;
    state.counters["game_per_lib"] = (mean - libraries) / libraries;
    if (meanBySize().count(25)) state.counters["vs_25"] = mean / meanBySize()[25];
}

}  // namespace

BENCHMARK(BM_SoldiersEngaging)
    ->Arg(25)
    ->Arg(30)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
