// The mission scene's own costs, headless: loading "Town Scene" with its navigation mesh from
// the cache (as every mission after the first install does), and one frame of a mission with no
// enemies (the player running down a street after the start-up, the countdown, the height hint,
// the pet and the town's traffic running), its mean and 99th percentile.
//
// And the load as a player waits for it: the town loaded from the drawn main menu and its first
// frame drawn offscreen at 1280x720 and finished, corner darkening on.
//
// Targets: the load at most 150 ms, the load with its first frame at most 150 ms and 2 x the
// parse alone; the frame at most 0.3 ms mean. Beside them, in the same run,
// what the libraries alone take for the same work: parsing the scene file (nlohmann-json) for
// the load, and Bullet stepping a copy of the town's colliders with the player's capsule for the
// frame; the ratios are printed after the report.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ratios.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.f / 60.f;
constexpr int kFrames = 3000;  // 50 s of a mission, well inside the first countdown
const char* kScene = "Town Scene";
const std::string kSceneFile = TD_SOURCE_DIR "/data/Scenes/Town Scene.json";

void setUp() {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
    engine::PrefsStore::instance().openInMemory();
    engine::PrefsStore::instance().deleteAll();
    engine::PrefsStore::instance().setInt("StartPopupShown", 1);
}

// A fresh world that loads scenes as the game does.
std::unique_ptr<engine::World> newWorld() {
    auto w = std::make_unique<engine::World>();
    w->makeCurrent();
    w->system<engine::Input>();
    engine::installSceneLoader(*w);
    return w;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_TownSceneLoadCached(benchmark::State& state) {
    setUp();
    {
        auto w = newWorld();  // makes the cache when there is none yet
        w->loadSceneNow("MainMenu");
        if (!w->loadSceneNow(kScene)) {
            state.SkipWithError("the town did not load");
            return;
        }
    }
    bool cached = true;
    for (auto _ : state) {
        // From the main menu, as the router goes: its survivors stay, its scene goes.
        auto w = newWorld();
        w->loadSceneNow("MainMenu");
        w->step(kFrame);
        const auto t0 = Clock::now();
        w->loadSceneNow(kScene);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        cached = cached && w->system<engine::NavSystem>().lastBakeFromCache();
        state.PauseTiming();
        w.reset();  // the teardown is not the load
        state.ResumeTiming();
    }
    state.counters["from_cache"] = cached ? 1 : 0;
}
BENCHMARK(BM_TownSceneLoadCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The load as a player waits for it: from the main menu drawn in a window-sized frame (here
// offscreen), the town loaded and its first frame drawn and finished, corner darkening on.
void BM_TownSceneLoadFirstFrame(benchmark::State& state) {
    setUp();
    engine::StaticMeshBatch::setDarkenCorners(true);
    double load = 0, frame = 0, draw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = newWorld();
        if (!engine::attachOffscreenRenderer(*w, 1280, 720, engine::GlApi::Desktop33)) {
            state.SkipWithError("no offscreen GL context");
            return;
        }
        engine::Renderer* r = w->findSystem<engine::Renderer>();
        r->setMeasureDriver(true);  // a frame ends when the driver has finished it
        w->loadSceneNow("MainMenu");
        w->step(kFrame);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        w->loadSceneNow(kScene);
        const auto t1 = Clock::now();
        w->step(kFrame);
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        // Where it goes: the load, the first frame's game code (blocks merging), the drawing.
        load += ms(t1 - t0);
        draw += r->stats().submitMs + r->stats().finishMs;
        frame += ms(t2 - t1);
        state.counters["draw_calls"] = r->stats().drawCalls;
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["frame_code_ms"] = (frame - draw) / n;
    state.counters["frame_draw_ms"] = draw / n;
}
BENCHMARK(BM_TownSceneLoadFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TownSceneParseOnly(benchmark::State& state) {
    std::ifstream in(kSceneFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        nlohmann::json j = nlohmann::json::parse(s);
        benchmark::DoNotOptimize(j);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["bytes"] = double(s.size());
}
BENCHMARK(BM_TownSceneParseOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Bullet alone: every solid box of the town where it stands, static, and the player's capsule,
// dynamic, pushed along the street as the player runs, stepped at the game's fixed step.
class RawTown {
public:
    explicit RawTown(engine::World& w) : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        fixedStep_ = w.clock().fixedDeltaTime;
        for (engine::BoxCollider* b : w.findComponents<engine::BoxCollider>()) {
            if (!b->inWorld() || b->isTrigger()) continue;
            const engine::Vec3 s = b->transform().lossyScale(), size = b->size();
            add(std::make_unique<btBoxShape>(btVector3(size.x * s.x, size.y * s.y, size.z * s.z) * 0.5f),
                b->transform().transformPoint(b->center()), b->transform().rotation(), 0);
        }
        game::FPSPlayer* p = w.findComponent<game::FPSPlayer>();
        engine::CapsuleCollider* cap = p ? p->component<engine::CapsuleCollider>() : nullptr;
        if (cap) {
            player_ = add(std::make_unique<btCapsuleShape>(cap->radius(), cap->height() - 2 * cap->radius()),
                          p->transform().position(), engine::Quat(1, 0, 0, 0), 70);
            player_->setAngularFactor(0);
            player_->setActivationState(DISABLE_DEACTIVATION);
        }
    }
    ~RawTown() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    void frame() {
        if (player_) player_->setLinearVelocity(btVector3(0, player_->getLinearVelocity().y(), -7.5f));
        world_.stepSimulation(kFrame, 4, fixedStep_);
    }

private:
    btRigidBody* add(std::unique_ptr<btCollisionShape> shape, const engine::Vec3& at, const engine::Quat& q, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
        body->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(at.x, at.y, at.z)));
        world_.addRigidBody(body.get());
        shapes_.push_back(std::move(shape));
        bodies_.push_back(std::move(body));
        return bodies_.back().get();
    }
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    btRigidBody* player_ = nullptr;
    float fixedStep_ = 0.02f;
};

// The mission as the game plays it (entered from the main menu, whose survivors stay), once its
// start-up is over: the player holds forward, and the sprint rule runs him down the street.
struct Mission {
    std::unique_ptr<engine::World> w = newWorld();
    bool ok = false;
    Mission() {
        setUp();
        ok = w->loadSceneNow("MainMenu");
        w->step(kFrame);
        ok = ok && w->loadSceneNow(kScene);
        if (!ok) return;
        // No enemies: the triggers the player runs through count, their waves bring nobody.
        if (auto* lm = w->findComponent<game::LevelManager>()) lm->enemyPrefab = nullptr;
        for (int i = 0; i < 200; ++i) w->step(kFrame);
        w->system<engine::Input>().queueKey("W", true);
    }
};

void BM_TownMissionFrame(benchmark::State& state) {
    Mission m;
    if (!m.ok) {
        state.SkipWithError("the town did not load");
        return;
    }
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        m.w->step(kFrame);
        const auto took = Clock::now() - t0;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        frames.push_back(ms(took));
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["objects"] = double(m.w->objectCount());
}
BENCHMARK(BM_TownMissionFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_TownBulletStepOnly(benchmark::State& state) {
    Mission m;
    if (!m.ok) {
        state.SkipWithError("the town did not load");
        return;
    }
    RawTown raw(*m.w);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raw.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_TownBulletStepOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

}  // namespace

TD_RATIO("town load (cached mesh) / parsing its file alone", "BM_TownSceneLoadCached/iterations:20/manual_time",
         "BM_TownSceneParseOnly/iterations:20/manual_time", 0);
TD_RATIO("town load + first frame drawn / parsing its file alone", "BM_TownSceneLoadFirstFrame/iterations:10/manual_time",
         "BM_TownSceneParseOnly/iterations:20/manual_time", 2.0);
TD_RATIO("mission frame / Bullet stepping the town alone", "BM_TownMissionFrame/iterations:3000/manual_time",
         "BM_TownBulletStepOnly/iterations:3000/manual_time", 0);
TD_BENCH_MAIN()
