#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/engine_types.h"
#include "game/app/prefs.h"
#include "game/game_types.h"

using game::Prefs;

// The first scene carries the Prefs object: a launch counts once, however often the menu returns.
TEST(MainMenuPrefs, OneLaunchCountedAcrossMenuReloads) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    auto& store = engine::PrefsStore::instance();
    store.openInMemory();
    store.deleteAll();
    store.setInt("LaunchCounter", 2);

    engine::World w;
    engine::installSceneLoader(w);
    ASSERT_TRUE(w.loadSceneNow("MainMenu")) << engine::lastSceneLoadResult().message();
    Prefs* prefs = Prefs::Instance();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->defaultWeapon, "SMG");
    EXPECT_EQ(prefs->LaunchCounter(), 3);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.loadSceneNow("MainMenu")) << engine::lastSceneLoadResult().message();
        w.step(1.f / 60);
    }
    EXPECT_EQ(Prefs::Instance(), prefs);
    EXPECT_EQ(w.findComponents<Prefs>(true).size(), 1u);
    EXPECT_EQ(store.getInt("LaunchCounter"), 3);
}

namespace {
// The first component of `type` in a template or scene file's objects, searched depth first.
const nlohmann::json* findComponent(const nlohmann::json& objects, const std::string& type) {
    static const nlohmann::json none = nlohmann::json::array();
    for (const nlohmann::json& o : objects) {
        for (const nlohmann::json& c : o.contains("components") ? o.at("components") : none)
            if (c.value("type", "") == type) return &c;
        if (const nlohmann::json* c = findComponent(o.contains("children") ? o.at("children") : none, type)) return c;
    }
    return nullptr;
}
nlohmann::json readData(const std::string& relative) {
    std::ifstream in(std::string(TD_SOURCE_DIR) + "/data/" + relative);
    return nlohmann::json::parse(in, nullptr, false);
}
// A template file's root object, as a list of objects.
nlohmann::json rootOf(const std::string& relative) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(readData(relative));
    return objects;
}
}  // namespace

// A fresh install aims as the player template is tuned (and as the training range and the HUD
// check, which keep the template's value, do): the same degrees a pixel, inside the range the
// settings panel offers, which spans slower and faster feels around it.
TEST(MainMenuPrefs, TheDefaultAimFeelsLikeThePlayerTemplate) {
    const nlohmann::json menu = readData("Scenes/MainMenu.json"), player = rootOf("Templates/Player/Player.json"),
                         settings = rootOf("Templates/UI/Settings.json");
    const nlohmann::json* prefs = findComponent(menu.at("objects"), "Prefs");
    const nlohmann::json* look = findComponent(player, "SmoothMouseLook");
    const nlohmann::json* panel = findComponent(settings, "Settings");
    ASSERT_TRUE(prefs && look && panel);
    const float sensi = prefs->at("defaultSensi"), tuned = look->at("touchSensitivity");
    EXPECT_FLOAT_EQ(sensi, tuned);
    const float lo = panel->at("minSensi"), hi = panel->at("maxSensi");
    EXPECT_LE(lo, sensi / 3);
    EXPECT_GE(hi, sensi * 2);
    EXPECT_GT(lo, 0.f);
}
