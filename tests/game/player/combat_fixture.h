#pragma once
// A headless world with the game's types and the shipped data folder, plus helpers to place the
// player template, test NPCs and props, and to record event orders.
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "game/game_types.h"
#include "tests/support/headless.h"

namespace combat_test {

struct CombatWorld {
    engine::test::HeadlessWorld h;
    std::string previousRoot = engine::Resources::dataRoot();

    explicit CombatWorld(float frameTime = 1.f / 60.f) : h(frameTime) {
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        h.world().makeCurrent();
        h.world().system<engine::Input>();
    }
    ~CombatWorld() { engine::Resources::setDataRoot(previousRoot); }

    engine::GameObject& spawn(const std::string& templatePath, engine::Vec3 pos = {0, 0, 0}) {
        std::string err;
        auto t = engine::Resources::load<engine::Template>(templatePath, &err);
        if (!t) throw std::runtime_error(err);
        return engine::instantiate(*t, pos, engine::Quat(1, 0, 0, 0));
    }
    // A static floor (top at y = 0).
    void floor() {
        auto r = h.loadJson(R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]}]})");
        if (!r.ok) throw std::runtime_error(r.message());
    }
    engine::Input& input() { return h.world().system<engine::Input>(); }
};

// Warnings and errors logged since `log` began, as text.
inline std::string problems(const engine::LogCapture& log) {
    std::string out;
    for (const engine::LogLine& l : log.lines())
        if (l.level >= engine::LogLevel::Warning) out += l.text + "\n";
    return out;
}

// Event recorder: each handler appends its name.
struct Recorder {
    std::vector<std::string> events;
    auto add(std::string name) {
        return [this, name](auto&&...) { events.push_back(name); };
    }
};

}  // namespace combat_test
