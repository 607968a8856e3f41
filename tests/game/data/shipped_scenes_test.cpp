// Every scene the game ships loads without a data error and runs for a few seconds without
// logging one, and every template loads: a broken reference, a renamed field or run-time state
// written into data shows up here, not in a player's hands.
#include <gtest/gtest.h>

#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"
#include "tests/scenario/game_scene.h"

namespace {

std::vector<std::string> shippedScenes() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TD_SOURCE_DIR "/data/Scenes"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    return names;
}

TEST(ShippedScenes, EachLoadsAndRunsWithoutErrors) {
    const std::vector<std::string> names = shippedScenes();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        scenario::GameScene scene;
        ASSERT_TRUE(scene.h.loadScene(name)) << engine::Log::since(0).back().text;
        scene.h.stepSeconds(3);
        for (const engine::LogLine& l : scene.h.log().lines())
            EXPECT_LT(l.level, engine::LogLevel::Error) << l.text;
    }
}

TEST(ShippedTemplates, EachLoads) {
    scenario::GameScene scene;
    const std::filesystem::path root = TD_SOURCE_DIR "/data";
    size_t count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "Templates")) {
        if (e.path().extension() != ".json") continue;
        std::string path = std::filesystem::relative(e.path(), root).replace_extension().generic_string();
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_TRUE(engine::Resources::load<engine::Template>(path, &error)) << error;
        ++count;
    }
    EXPECT_GT(count, 0u);
}

}  // namespace

// Every type the engine and the game register answers each field name once: a group member or a
// field that took another's name would leave one of them out of reach of data and the console.
TEST(RegisteredTypes, EveryFieldNameIsTakenOnce) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::TypeRegistry& reg = engine::TypeRegistry::instance();
    const std::vector<const engine::TypeInfo*> types = reg.allTypes();
    ASSERT_NE(reg.find("AI"), nullptr);  // the game's types are among them
    for (const engine::TypeInfo* t : types) {
        SCOPED_TRACE(t->name);
        std::set<std::string> seen;
        for (const engine::FieldInfo* f : reg.allFields(*t)) EXPECT_TRUE(seen.insert(f->name).second) << f->name;
        for (const engine::FieldInfo& g : t->groups) EXPECT_TRUE(seen.insert(g.name).second) << g.name;
    }
}
