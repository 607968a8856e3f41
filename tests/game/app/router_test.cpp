// Scene routing and the loading screen, played on the shipped scenes from "MainMenu": which
// switches put up a loading screen and ask for an advert, the survivors staying single across
// switches, the hide routine outliving the scene it was started in, and the level label.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/app/level_text.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/prefs.h"
#include "game/hud/pause_keys.h"
#include "game/services/audio_manager.h"
#include "tests/scenario/shell_scene.h"

using game::LevelLoader;
using game::LoadingScreenManager;

namespace {

class Router : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded); }
    LevelLoader& router() { return *LevelLoader::Instance(); }
    LoadingScreenManager& loading() { return *LoadingScreenManager::Instance(); }
    bool loadingScreenShown() { return s.named("LoadingScreen") != nullptr; }

    scenario::ShellScene s{[](engine::PrefsStore& p) { p.setInt("CurrentLevel", 3); }};
};

// Going to the shop and back, three times over: no loading screen and no advert on the way,
// and still one of each survivor, the same instances as at the start.
TEST_F(Router, ShopAndBackShowNoLoadingScreenAndKeepOneOfEachSurvivor) {
    auto* prefs = game::Prefs::Instance();
    auto* audio = game::AudioManager::Instance();
    auto* r = &router();
    auto* l = &loading();
    for (int i = 0; i < 3; ++i) {
        router().GoToWeaponSelection();
        EXPECT_FALSE(loadingScreenShown());
        s.h.step(1);
        EXPECT_EQ(s.scene(), "WeaponSelection");
        router().GoToMainMenu();
        EXPECT_FALSE(loadingScreenShown());
        s.h.step(1);
        EXPECT_EQ(s.scene(), "MainMenu");
        s.h.step(1);
    }
    EXPECT_EQ(s.interstitials(), 0);
    EXPECT_EQ(game::Prefs::Instance(), prefs);
    EXPECT_EQ(game::AudioManager::Instance(), audio);
    EXPECT_EQ(LevelLoader::Instance(), r);
    EXPECT_EQ(LoadingScreenManager::Instance(), l);
    auto& w = s.world();
    EXPECT_EQ(w.findComponents<game::Prefs>(true).size(), 1u);
    EXPECT_EQ(w.findComponents<game::AudioManager>(true).size(), 1u);
    EXPECT_EQ(w.findComponents<LevelLoader>(true).size(), 1u);
    EXPECT_EQ(w.findComponents<LoadingScreenManager>(true).size(), 1u);
    EXPECT_EQ(w.findComponents<game::PauseKeys>(true).size(), 1u);
    EXPECT_EQ(w.findComponents<engine::AudioSource>(true).size(), 2u) << "the survivor's music and click sources only";
}

// From the menu a mission asks for one advert and covers the menu with the loading screen
// (showing the stored mission) until the switch; from a clear screen it asks for none.
TEST_F(Router, StartGameShowsTheLoadingScreenAndAsksForAnAdvertOnlyWhenTold) {
    router().StartGame(true);
    EXPECT_EQ(s.interstitials(), 1);
    engine::GameObject* screen = s.named("LoadingScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isSurvivor()) << "it goes with the scene it covers";
    auto* level = s.h.find<engine::Text>("LoadingScreen/Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text, "Level: 3") << "shown already in the frame before the switch";
    s.h.step(1);
    EXPECT_EQ(s.scene(), "Town Scene");
    EXPECT_FALSE(loadingScreenShown());

    router().StartGame(false);
    EXPECT_TRUE(loadingScreenShown());
    s.h.step(1);
    EXPECT_EQ(s.interstitials(), 1);
    EXPECT_EQ(s.scene(), "Town Scene");
}

// Retry and restart reload the scene that is active, the mission number unchanged.
TEST_F(Router, RestartReloadsTheActiveSceneWithTheMissionUnchanged) {
    router().StartGame(false);
    s.h.step(2);
    engine::Handle<engine::GameObject> oldPlayer(s.named("FPS Player"));
    ASSERT_TRUE(oldPlayer);
    router().RestartGame(false);
    EXPECT_TRUE(loadingScreenShown());
    s.h.step(1);
    EXPECT_EQ(s.scene(), "Town Scene");
    EXPECT_FALSE(oldPlayer) << "the scene was replaced";
    EXPECT_NE(s.named("FPS Player"), nullptr);
    EXPECT_EQ(game::Prefs::Instance()->CurrentLevel(), 3);
    EXPECT_EQ(s.interstitials(), 0);
}

// Restarting from a scene other than the town reloads that scene, not the town.
TEST_F(Router, RestartFromTheShopOrTheMenuReloadsThatScene) {
    for (const char* scene : {"WeaponSelection", "MainMenu"}) {
        SCOPED_TRACE(scene);
        if (std::string(scene) == "WeaponSelection") router().GoToWeaponSelection();
        else router().GoToMainMenu();
        s.h.step(2);
        ASSERT_EQ(s.scene(), scene);
        engine::Handle<engine::GameObject> old;
        for (engine::Transform* root : s.world().roots())
            if (root && !root->gameObject().isSurvivor()) old = &root->gameObject();
        ASSERT_TRUE(old);
        router().RestartGame(false);
        s.h.step(1);
        EXPECT_EQ(s.scene(), scene);
        EXPECT_FALSE(old) << "the scene was replaced";
        EXPECT_EQ(game::Prefs::Instance()->CurrentLevel(), 3);
    }
}

// A screen shown for 2 s in a scene left after 1 s goes with that scene; the hide routine on the
// survivor then finds nothing to hide, fails nowhere, and leaves the next scene's screen alone.
TEST_F(Router, LoadingScreenForTwoSecondsInASceneLeftAfterOne) {
    loading().ShowLoadingScreenFor(2);
    EXPECT_TRUE(loading().IsLoadingScreenUp());
    s.h.stepSeconds(1);
    router().GoToWeaponSelection();
    s.h.step(1);
    EXPECT_FALSE(loading().loadingScreen);
    EXPECT_FALSE(loading().IsLoadingScreenUp());
    loading().ShowLoadingScreenFor(5);
    engine::Handle<engine::GameObject> next = loading().loadingScreen;
    s.h.stepSeconds(1.5f);
    EXPECT_TRUE(next) << "the first routine's time is up; it hides nothing of this scene";
    for (const engine::LogLine& l : s.h.log().lines()) EXPECT_LT(l.level, engine::LogLevel::Warning) << l.text;
}

// Each shown screen is hidden after its own time, also when a second one comes before the first
// one's time is up (the second one would otherwise take the first one's hide and leave it up).
TEST_F(Router, EachLoadingScreenHidesAfterItsOwnTime) {
    loading().ShowLoadingScreenFor(1);
    engine::Handle<engine::GameObject> first = loading().loadingScreen;
    s.h.stepSeconds(0.5f);
    loading().ShowLoadingScreenFor(1);
    engine::Handle<engine::GameObject> second = loading().loadingScreen;
    s.h.stepSeconds(0.6f);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << "shown for 1 s, 0.6 s ago";
    s.h.stepSeconds(0.5f);
    EXPECT_FALSE(second);
    EXPECT_FALSE(loading().loadingScreen);
    EXPECT_FALSE(loading().IsLoadingScreenUp());
}

// The hide waits in scaled time; the indicator moves in real time, so it moves when paused.
TEST_F(Router, LoadingScreenWaitsInScaledTimeWhileItsIndicatorMovesInRealTime) {
    s.h.step(1);  // the menu's first frame, which starts the clock at 1, is behind us
    loading().ShowLoadingScreenFor(1);
    s.world().clock().timeScale = 0;
    auto* bar = s.h.find<engine::RectTransform>("LoadingScreen/Track/Bar");
    ASSERT_NE(bar, nullptr);
    s.h.step(1);
    const float before = bar->anchorMin.x;
    s.h.stepSeconds(2);
    EXPECT_TRUE(loading().IsLoadingScreenUp());
    EXPECT_NE(bar->anchorMin.x, before);
    EXPECT_GE(bar->anchorMin.x, 0.f);
    EXPECT_LE(bar->anchorMax.x, 1.f);
    s.world().clock().timeScale = 1;
    s.h.stepSeconds(1.1f);
    EXPECT_FALSE(loading().IsLoadingScreenUp());
}

// The label reads the stored mission on its first frame, and does not follow later changes.
TEST_F(Router, LevelTextShowsTheStoredMissionOnItsFirstFrame) {
    auto tmpl = s.h.templateFromJson(R"({"name": "Label", "components": [
        {"type": "RectTransform"}, {"type": "Text", "text": "?"}, {"type": "LevelText"}]})");
    ASSERT_TRUE(tmpl);
    game::Prefs::Instance()->SetCurrentLevel(12);
    engine::GameObject& label = s.h.instantiate(*tmpl);
    s.h.step(1);
    EXPECT_EQ(label.component<engine::Text>()->text, "Level: 12");
    game::Prefs::Instance()->SetCurrentLevel(13);
    s.h.step(1);
    EXPECT_EQ(label.component<engine::Text>()->text, "Level: 12");
}

}  // namespace
