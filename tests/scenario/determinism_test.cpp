// The same scripted play, with the same seed, ends in the same state: tests, bots and bug
// reports can replay a run exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/explosives/explosive_object.h"
#include "tests/scenario/game_scene.h"

namespace {

// FNV-1a over every object's name, active state and world pose, in scene order.
uint64_t stateHash(engine::World& w) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    w.visit([&](engine::GameObject& g) {
        mix(g.name().data(), g.name().size());
        bool active = g.activeInHierarchy();
        mix(&active, sizeof active);
        engine::Vec3 p = g.transform().position();
        engine::Quat q = g.transform().rotation();
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        return true;
    });
    return h;
}

uint64_t playTrainingRun(uint64_t seed) {
    engine::Random::seed(seed);
    scenario::GameScene scene;
    EXPECT_TRUE(scene.h.loadScene("Training"));
    engine::Input& in = scene.input();
    scene.h.step(30);
    in.queueKey("W", true);
    scene.h.stepSeconds(1.5f);
    in.queueKey("W", false);
    scene.dragLook(-6, 10);  // at the first barrel, ahead on the left
    scene.h.step(10);
    EXPECT_TRUE(scene.captureMouse());
    in.queueKey("Mouse 0", true);
    scene.h.stepSeconds(2);
    in.queueKey("Mouse 0", false);
    scene.h.stepSeconds(3);  // blasts, flying props, smoke
    // The run did play: the first barrel went off.
    engine::GameObject* barrel = scene.h.world().find("Barrel 1", true);
    EXPECT_TRUE(!barrel || barrel->component<game::ExplosiveObject>()->detonated);
    return stateHash(scene.h.world());
}

TEST(Determinism, TheSameScriptedRunEndsInTheSameState) {
    const uint64_t first = playTrainingRun(42);
    const uint64_t second = playTrainingRun(42);
    EXPECT_EQ(first, second);
}

}  // namespace
