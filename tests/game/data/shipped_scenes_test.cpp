// Every scene the game ships loads without a data error and runs for a few seconds without
// logging one, and every template loads: a broken reference, a renamed field or run-time state
// written into data shows up here, not in a player's hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/loader.h"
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
