// Particle emission without a GL context: a rate from a template or the console, however large,
// fills the emitter to its cap and no further; a cap below what lives makes no room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/particle_emitter.h"
#include "engine/runtime/console.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

// Tells a full emitter from one still filling by counting twice, three frames apart. The lifetime
// of 10 seconds outlasts the six frames, so no particle dies and the counts are exact.
TEST(Particles, ARateBeyondAnyUseFillsTheEmitterToItsCap) {
    struct Case {
        const char* name;
        double rate;
        int maxParticles;
        int alive;  // after a few frames
    };
    // Sixty a second gives one particle a frame, so 3 after three frames, far below its cap. The
    // negative cap is the lowest int, written as a subtraction because 2147483648 does not fit an
    // int.
    const Case cases[] = {
        {"authored 1e30 a second", 1e30, 500, 500},
        {"the largest float", 3.4e38, 40, 40},
        {"sixty a second", 60, 500, 3},
        {"a negative cap", 1e30, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessWorld h;
        auto tmpl = h.templateFromJson(nlohmann::json{{"name", "Sparks"},
                                                      {"components",
                                                       {{{"type", "ParticleEmitter"}, {"rate", c.rate},
                                                         {"maxParticles", c.maxParticles}, {"lifetime", 10}}}}}
                                           .dump());
        ASSERT_TRUE(tmpl);
        ParticleEmitter* e = h.instantiate(*tmpl).component<ParticleEmitter>();
        ASSERT_NE(e, nullptr);
        h.step(3);
        EXPECT_EQ(e->aliveCount(), c.alive);
        h.step(3);
        // The slow emitter goes on to 6; the others stay where they were.
        EXPECT_EQ(e->aliveCount(), c.alive == 3 ? 6 : c.alive);
    }
}

// Here the rate reaches a live component as a field change, not through a template.
TEST(Particles, TheConsoleSettingAHugeRateFillsTheEmitterToItsCap) {
    test::HeadlessWorld h;
    ASSERT_TRUE(h.loadJson(R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleEmitter", "lifetime": 10}]}]})").ok);
    Console console(h.world());
    auto ask = [&](const std::string& line) { return nlohmann::json::parse(console.handleLine(line)); };
    EXPECT_TRUE(ask(R"({"cmd": "set", "path": "Smoke", "component": "ParticleEmitter", "field": "rate", "value": 1e30})")["ok"]
                    .get<bool>());
    h.step(2);
    // The scene names no cap, so 500 is the component's own default.
    EXPECT_EQ(h.find<ParticleEmitter>("Smoke")->aliveCount(), 500);
}

}  // namespace
