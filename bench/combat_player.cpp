// Combat costs: one player shot (the cast plus the receivers it reaches) and one fixed step of
// the player's walker, in a small scene with the player template, a floor and a soldier.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"
#include "game/npc/character_damage.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace {

// Builds a world from inline scene text, lets it run briefly, then hands each benchmark raw
// pointers to the components it drives. Both benchmarks construct their own Scene before the timed
// loop, so loading is not measured. The loops call the component directly and never step the world
// again.
struct Scene {
    engine::World world;
    game::WeaponBehavior* weapon = nullptr;
    game::FPSRigidBodyWalker* walker = nullptr;
    game::CharacterDamage* npc = nullptr;

    Scene() {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        world.makeCurrent();
        world.system<engine::Input>();
        auto r = engine::loadSceneJson(world, R"({"objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
            {"template": "Templates/Player/Player", "name": "Player"},
            {"template": "Templates/NPC/TestSoldier", "name": "Soldier", "position": [0, 1.7, 10]}
        ]})", "bench.json");
        // A failed load stops here, before the lookups below, whose results are used without null
        // checks.
        if (!r.ok) throw std::runtime_error(r.message());
        // 30 steps of 1/60 s give half a simulated second before the current weapon is read.
        for (int i = 0; i < 30; ++i) world.step(1.f / 60);
        auto* pw = world.findComponent<game::PlayerWeapons>();
        weapon = pw->CurrentWeaponBehaviorComponent.get();
        walker = world.findComponent<game::FPSRigidBodyWalker>();
        npc = world.findComponent<game::CharacterDamage>();
    }
};

void BM_PlayerShot(benchmark::State& state) {
    Scene s;
    const engine::Vec3 eye = s.walker->EyePosition();
    // The target point repeats the soldier's position in the scene text; change both together.
    const engine::Vec3 dir = engine::math::normalize(engine::Vec3(0, 1.7f, 10) - eye);
    s.weapon->shotSpread = 0;  // every shot reaches the soldier
    s.npc->hitPoints = 1e30f;  // and never kills it
    for (auto _ : state) {
        // Refilled before each shot, so every iteration starts from the same count.
        s.weapon->bulletsLeft = 30;
        s.weapon->Shoot(eye, dir);
    }
    // Reads 1 if the soldier holds a non-zero hit direction after the loop; it does not count
    // hits.
    state.counters["reachedNpc"] = glm::length(s.npc->attackDir2) > 0 ? 1 : 0;
}
BENCHMARK(BM_PlayerShot);

void BM_WalkerStep(benchmark::State& state) {
    Scene s;
    s.walker->inputY = 1;
    for (auto _ : state) s.walker->StepBody(1.f / 50);
}
BENCHMARK(BM_WalkerStep);

}  // namespace
