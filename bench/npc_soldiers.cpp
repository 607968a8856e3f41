// Soldiers engaging the player in the "Town Scene": the headless cost of one frame with 25, 30,
// 50 and 100 soldiers hunting the player (mean and 99th percentile), and, in the same run, what
// the libraries take for the same work: one Detour crowd update of the same agents per frame,
// Bullet's step and casts (as many sight casts and shots per frame as the game made) on a copy
// of the game's Bullet world, both done by the library alone after the game's frame; and
// OpenAL's mix of the frame's sound, which only the game's own loopback device can do: the
// mixer's render call is timed where the game makes it (AudioSystem::mixSeconds). The game's
// own share is the frame less the three.
//
// Targets: 30 soldiers at most 0.5 ms mean and 2 ms p99 a frame; 100 soldiers at most 4.5 times
// what 25 cost (vs_25 for the frame, game_vs_25 for the game's share: the libraries' own cost
// grows faster than the count, as the soldiers crowd round the player); the game's share no more
// than the libraries' (game_per_lib at most 1).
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
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

#include "bench/ratios.h"
#include "bench/raw_crowd_tuning.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/nav/crowd_tuning.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_geometry.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"
#include "game/npc/ai.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"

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
    // Handles: a soldier that another's stray shot or a barrel kills is replaced by its body.
    std::vector<engine::Handle<game::AI>> soldiers;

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
            ai->role.huntPlayer = true;
            go.transform().setParent(nullptr, true);
            soldiers.push_back(ai);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) world.step(kFrame);
    }

    int sightCasts() const {
        int n = 0;
        for (const auto& h : soldiers)
            if (game::AI* s = h.get()) n += s->sightCasts;
        return n;
    }
    int shots() const {
        int n = 0;
        for (const auto& h : soldiers)
            if (game::AI* s = h.get(); s && s->NPCAttackComponent) n += s->NPCAttackComponent->totalShots;
        return n;
    }
    int engaged() {
        int n = 0;
        for (const auto& h : soldiers)
            if (game::AI* s = h.get()) n += world.scheduler().isRunning(s->attackRoutine());
        return n;
    }
};

// Detour alone: a crowd of the same agents on the same bake, re-planning towards the player on
// the soldiers' 0.3 s ticks, each agent at the speed and with the steering (standing or moving)
// the game gives its soldier this frame.
class RawCrowd {
public:
    explicit RawCrowd(Town& t) : t_(t) {
        std::vector<unsigned char> blob;
        std::string err;
        if (!engine::bakeNavData(engine::collectStaticGeometry(t.world), bakeSettings(), blob, err))
            throw std::runtime_error(err);
        auto* data = static_cast<unsigned char*>(dtAlloc(int(blob.size()), DT_ALLOC_PERM));
        std::memcpy(data, blob.data(), blob.size());
        mesh_ = dtAllocNavMesh();
        mesh_->init(data, int(blob.size()), DT_TILE_FREE_DATA);
        query_ = dtAllocNavMeshQuery();
        query_->init(mesh_, engine::crowd::kQueryNodes);
        crowd_ = dtAllocCrowd();
        crowd_->init(std::max(1, int(t.soldiers.size())), engine::crowd::kMaxAgentRadius, mesh_);
        td_bench::setAvoidancePresets(*crowd_);
        dtQueryFilter filter;
        const float ext[3] = {2, 4, 2};
        const Vec3 target = t.player->transform().position();
        query_->findNearestPoly(&target.x, ext, &filter, &targetRef_, targetPos_);
        for (const auto& h : t.soldiers) {
            game::AI* s = h.get();
            dtCrowdAgentParams p = params(*s);
            const Vec3 pos = s->transform().position();
            ids_.push_back(crowd_->addAgent(&pos.x, &p));
        }
    }
    ~RawCrowd() {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
    }
    // One frame; returns the time spent in Detour.
    Clock::duration frame(int f) {
        for (size_t i = 0; i < ids_.size(); ++i) {  // outside the timing: the game's agents, speeds and steering
            if (ids_[i] < 0) continue;
            game::AI* s = t_.soldiers[i].get();
            if (!s || !s->agent) {
                crowd_->removeAgent(ids_[i]);
                ids_[i] = -1;
                continue;
            }
            td_bench::follow(*crowd_, ids_[i], s->agent->speed, s->agent->standing());
        }
        const auto start = Clock::now();
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] >= 0 && int(i % 18) == f % 18) crowd_->requestMoveTarget(ids_[i], targetRef_, targetPos_);
        crowd_->update(kFrame, nullptr);
        return Clock::now() - start;
    }

private:
    static dtCrowdAgentParams params(game::AI& s) {
        const engine::NavMeshAgent& a = *s.agent;
        dtCrowdAgentParams p{};
        p.radius = a.radius;
        p.height = a.height;
        p.maxAcceleration = a.acceleration;
        p.maxSpeed = a.speed;
        td_bench::steer(p, a.standing(), false);
        return p;
    }
    Town& t_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtPolyRef targetRef_ = 0;
    float targetPos_[3] = {0, 0, 0};
    std::vector<int> ids_;
};

// Bullet alone: a dynamics world holding a copy of every object of the game's own Bullet world
// (the same shapes, flags, layers and sleeping states: the town static, the soldiers' parts and
// bodies kinematic, the trigger volumes, the player's capsule and the props dynamic). Before each
// frame's timing the copy follows the game's world: objects the game added or removed (a barrel
// that blew up) are added or removed, and every object takes the pose (a body also its velocity)
// the game's has after this frame, so Bullet meets the soldiers where the game put them. Then it
// steps at the game's fixed step and makes as many all-hit sphere casts (sight) and ray casts
// (shots) from the soldiers' eyes to the player as the game made in that frame.
class RawBullet {
public:
    explicit RawBullet(Town& t) : t_(t), dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        game_ = static_cast<btDiscreteDynamicsWorld*>(t.world.system<engine::PhysicsWorld>().nativeWorld());
        world_.setGravity(game_->getGravity());
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        mask_ = t.soldiers.empty() ? 0 : t.soldiers.front()->searchMask;
        follow();
    }
    ~RawBullet() {
        for (auto& [id, c] : copies_) world_.removeCollisionObject(c.object.get());
    }
    Clock::duration frame(int sightCasts, int shots) {
        follow();  // outside the timing
        const Vec3 target = t_.player->transform().position() + Vec3(0, 0.475f, 0);
        const btVector3 to(target.x, target.y, target.z);
        const auto start = Clock::now();
        world_.stepSimulation(kFrame, 4, t_.world.clock().fixedDeltaTime);
        for (int i = 0; i < sightCasts; ++i) {
            const btVector3 eye = nextEye();
            AllConvexHits cb;
            cb.m_collisionFilterMask = mask_;
            world_.convexSweepTest(&sphere_, btTransform(btQuaternion::getIdentity(), eye),
                                   btTransform(btQuaternion::getIdentity(), to), cb, 0.f);
            found_ += cb.hits;
        }
        for (int i = 0; i < shots; ++i) {
            btCollisionWorld::AllHitsRayResultCallback cb(nextEye(), to);
            cb.m_collisionFilterMask = mask_;
            world_.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
            found_ += cb.m_collisionObjects.size();
        }
        const auto took = Clock::now() - start;
        benchmark::DoNotOptimize(found_);
        return took;
    }

private:
    // The pairs a game needs looked at: those with a dynamic body, and a trigger volume with
    // something that moves (Bullet's default groups would leave out static or kinematic with
    // static or kinematic; the groups here carry the layers, for the casts' masks).
    struct MovingPairs : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
            if (!oa->isStaticOrKinematicObject() || !ob->isStaticOrKinematicObject()) return true;
            const bool trigger = !oa->hasContactResponse() || !ob->hasContactResponse();
            return trigger && (oa->isKinematicObject() || ob->isKinematicObject());
        }
    };
    // A copy owns its shapes: the game frees an object's shape with the object.
    struct Copy {
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionObject> object;
        int seen = 0;  // the last follow() that found the game's object
    };
    btCollisionShape* cloneShape(const btCollisionShape* s, Copy& c) {
        std::unique_ptr<btCollisionShape> out;
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                auto* b = static_cast<const btBoxShape*>(s);
                out = std::make_unique<btBoxShape>(b->getHalfExtentsWithMargin());
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE:
                out = std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(s)->getRadius());
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* cap = static_cast<const btCapsuleShape*>(s);
                const float r = cap->getRadius(), h = 2 * cap->getHalfHeight();
                if (cap->getUpAxis() == 0) out = std::make_unique<btCapsuleShapeX>(r, h);
                else if (cap->getUpAxis() == 2) out = std::make_unique<btCapsuleShapeZ>(r, h);
                else out = std::make_unique<btCapsuleShape>(r, h);
                break;
            }
            case CONVEX_HULL_SHAPE_PROXYTYPE: {
                auto* hull = static_cast<const btConvexHullShape*>(s);
                out = std::make_unique<btConvexHullShape>(&hull->getUnscaledPoints()->x(), hull->getNumPoints());
                break;
            }
            case COMPOUND_SHAPE_PROXYTYPE: {
                auto* from = static_cast<const btCompoundShape*>(s);
                auto compound = std::make_unique<btCompoundShape>(true, std::max(1, from->getNumChildShapes()));
                for (int i = 0; i < from->getNumChildShapes(); ++i)
                    compound->addChildShape(from->getChildTransform(i), cloneShape(from->getChildShape(i), c));
                out = std::move(compound);
                break;
            }
            case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
                struct Collect : btTriangleCallback {
                    btTriangleMesh* mesh;
                    void processTriangle(btVector3* v, int, int) override { mesh->addTriangle(v[0], v[1], v[2]); }
                } collect;
                c.mesh = std::make_unique<btTriangleMesh>();
                collect.mesh = c.mesh.get();
                const btVector3 big(1e30f, 1e30f, 1e30f);
                static_cast<const btBvhTriangleMeshShape*>(s)->processAllTriangles(&collect, -big, big);
                out = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
                break;
            }
            default: throw std::runtime_error("the Bullet copy has no clone of shape type " + std::to_string(s->getShapeType()));
        }
        out->setMargin(s->getMargin());
        out->setLocalScaling(s->getLocalScaling());
        c.shapes.push_back(std::move(out));
        return c.shapes.back().get();
    }
    void add(const btCollisionObject* o, Copy& c) {
        btCollisionShape* shape = cloneShape(o->getCollisionShape(), c);
        if (const btRigidBody* rb = btRigidBody::upcast(o)) {
            const float mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0.f;
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, rb->getLocalInertia()));
            body->setFlags(rb->getFlags());
            body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
            body->setAngularFactor(rb->getAngularFactor());
            body->setLinearFactor(rb->getLinearFactor());
            body->setSleepingThresholds(rb->getLinearSleepingThreshold(), rb->getAngularSleepingThreshold());
            c.object = std::move(body);
        } else {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setCollisionShape(shape);
        }
        c.object->setCollisionFlags(o->getCollisionFlags());
        c.object->setWorldTransform(o->getWorldTransform());
        c.object->forceActivationState(o->getActivationState());
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (auto* body = btRigidBody::upcast(c.object.get())) {
            world_.addRigidBody(body, p->m_collisionFilterGroup, p->m_collisionFilterMask);
            body->setGravity(btRigidBody::upcast(o)->getGravity());
        } else {
            world_.addCollisionObject(c.object.get(), p->m_collisionFilterGroup, p->m_collisionFilterMask);
        }
    }
    // Objects by their broadphase id (unique for the game world's life; an address may be
    // reused by the next object).
    void follow() {
        ++follows_;
        const btCollisionObjectArray& objects = game_->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* o = objects[i];
            Copy& c = copies_[o->getBroadphaseHandle()->m_uniqueId];
            c.seen = follows_;
            if (!c.object) {
                add(o, c);
                continue;
            }
            btCollisionObject* to = c.object.get();
            if (o->isStaticObject()) {
                if (!(to->getWorldTransform() == o->getWorldTransform())) {
                    to->setWorldTransform(o->getWorldTransform());
                    world_.updateSingleAabb(to);
                }
                continue;
            }
            to->setWorldTransform(o->getWorldTransform());
            to->setInterpolationWorldTransform(o->getInterpolationWorldTransform());
            if (o->getActivationState() != to->getActivationState()) to->forceActivationState(o->getActivationState());
            if (const btRigidBody* a = btRigidBody::upcast(o)) {
                btRigidBody* b = btRigidBody::upcast(to);
                b->setLinearVelocity(a->getLinearVelocity());
                b->setAngularVelocity(a->getAngularVelocity());
            }
        }
        for (auto it = copies_.begin(); it != copies_.end();) {
            if (it->second.seen == follows_) {
                ++it;
                continue;
            }
            world_.removeCollisionObject(it->second.object.get());
            it = copies_.erase(it);
        }
    }
    struct AllConvexHits : btCollisionWorld::ConvexResultCallback {
        int hits = 0;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
            ++hits;
            return m_closestHitFraction;
        }
    };
    btVector3 nextEye() {
        game::AI* s = nullptr;
        for (size_t tries = 0; !s && tries < t_.soldiers.size(); ++tries) s = t_.soldiers[next_++ % t_.soldiers.size()].get();
        if (!s) return btVector3(0, 0, 0);
        const Vec3 eye = s->transform().position() + Vec3(0, 1.65f, 0);
        return btVector3(eye.x, eye.y, eye.z);
    }
    Town& t_;
    btDiscreteDynamicsWorld* game_ = nullptr;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    MovingPairs filter_;
    std::unordered_map<int, Copy> copies_;
    int follows_ = 0;
    btSphereShape sphere_{0.35f * 0.4f};  // the sight cast's radius for the soldiers' agents
    int mask_ = 0;
    size_t next_ = 0;
    int found_ = 0;
};

// The figures of the runs so far, by soldier count (for the ratios to 25 and the summary).
struct Figures {
    double mean = 0, game = 0, p99 = 0, detour = 0, bullet = 0, mix = 0;
    double libraries() const { return detour + bullet + mix; }
};
std::map<int, Figures>& bySize() {
    static std::map<int, Figures> m;
    return m;
}

// Each iteration is one frame of the game, then the same frame's work done by the libraries
// alone, so that all of them see the machine alike.
void BM_SoldiersEngaging(benchmark::State& state) {
    const int count = int(state.range(0));
    Town t(count);
    RawCrowd crowd(t);
    RawBullet bullet(t);
    std::vector<double> frames;
    frames.reserve(kFrames);
    engine::AudioSystem& audio = t.world.system<engine::AudioSystem>();
    Clock::duration inDetour{}, inBullet{};
    const double mixed0 = audio.mixSeconds();
    engine::PhysicsWorld& gamePhysics = t.world.system<engine::PhysicsWorld>();
    int f = 0, sightCasts = 0, shots = 0, sightReused = 0;
    for (auto _ : state) {
        const int sight0 = t.sightCasts(), shots0 = t.shots();
        const uint64_t reused0 = gamePhysics.castCounts().reused;
        const auto start = Clock::now();
        t.world.step(kFrame);
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000);
        frames.push_back(took);
        // A soldier that died this frame takes its counts with it.
        // Casts the game answered again from an identical one are not Bullet's work.
        const int reused = int(gamePhysics.castCounts().reused - reused0);
        const int sight = std::max(0, t.sightCasts() - sight0 - reused), fired = std::max(0, t.shots() - shots0);
        sightReused += reused;
        sightCasts += sight;
        shots += fired;
        inDetour += crowd.frame(f);
        inBullet += bullet.frame(sight, fired);
        ++f;
    }
    const int n = int(frames.size());
    double mean = 0;
    for (double x : frames) mean += x;
    mean /= n;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[std::min(size_t(n - 1), size_t(n * 0.99))];
    const double detour = ms(inDetour) / n, physics = ms(inBullet) / n, mix = (audio.mixSeconds() - mixed0) * 1000 / n;
    const double libraries = detour + physics + mix;
    bySize()[count] = {mean, mean - libraries, p99, detour, physics, mix};

    state.counters["soldiers"] = double(t.soldiers.size());
    state.counters["engaged"] = t.engaged();
    state.counters["mean_ms"] = mean;
    state.counters["median_ms"] = sorted[size_t(n / 2)];
    state.counters["p99_ms"] = p99;
    state.counters["sight_per_frame"] = double(sightCasts) / n;
    state.counters["shots_per_frame"] = double(shots) / n;
    state.counters["casts_reused_per_frame"] = double(sightReused) / n;
    state.counters["detour_ms"] = detour;
    state.counters["bullet_ms"] = physics;
    state.counters["openal_mix_ms"] = mix;
    state.counters["game_ms"] = mean - libraries;
    state.counters["game_per_lib"] = (mean - libraries) / libraries;
    state.counters["game_us_per_soldier"] = (mean - libraries) * 1000 / std::max<size_t>(1, t.soldiers.size());
    if (bySize().count(25)) {
        state.counters["vs_25"] = mean / bySize()[25].mean;
        state.counters["game_vs_25"] = (mean - libraries) / bySize()[25].game;
    }
}

// The targets, after the report.
void printSummary() {
    auto& m = bySize();
    if (m.empty()) return;
    std::printf("\n%-9s %9s %9s %10s %10s %10s %9s %13s\n", "soldiers", "mean ms", "p99 ms", "Detour ms", "Bullet ms",
                "OpenAL ms", "game ms", "game / libs");
    for (const auto& [n, f] : m)
        std::printf("%-9d %9.3f %9.3f %10.3f %10.3f %10.3f %9.3f %8.2f %s\n", n, f.mean, f.p99, f.detour, f.bullet, f.mix,
                    f.game, f.game / f.libraries(), f.game <= f.libraries() ? "ok" : "OVER (goal <= 1)");
    if (m.count(30))
        std::printf("30 soldiers: mean %.3f ms %s, p99 %.3f ms %s\n", m[30].mean, m[30].mean <= 0.5 ? "ok" : "OVER 0.5",
                    m[30].p99, m[30].p99 <= 2 ? "ok" : "OVER 2");
    if (m.count(25) && m.count(100))
        std::printf("100 / 25 soldiers: frame %.2f, game's share %.2f (goal <= 4.5)\n", m[100].mean / m[25].mean,
                    m[100].game / m[25].game);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = td_bench::run(argc, argv);
    printSummary();
    return status;
}

BENCHMARK(BM_SoldiersEngaging)
    ->Arg(0)
    ->Arg(25)
    ->Arg(30)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
