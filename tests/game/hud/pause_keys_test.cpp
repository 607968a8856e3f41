// Pausing a mission without the HUD's button: Escape pauses and resumes, a lost window focus (or
// an app sent to the background) pauses and never resumes, and nothing pauses under a dialog or
// the loading screen, in the mission reached from "MainMenu".
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "game/app/level_loader.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/popup_handler.h"
#include "game/hud/pause_screen.h"
#include "game/services/audio_manager.h"
#include "tests/scenario/shell_scene.h"

namespace {

class PauseKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.loaded);
        game::LevelLoader::Instance()->StartGame(false);
        s.h.stepSeconds(scenario::kMissionStartUp);
        ASSERT_EQ(s.scene(), "Town Scene");
        ASSERT_NE(pause(), nullptr);
        ASSERT_FALSE(pause()->IsShown());
        ASSERT_EQ(timeScale(), 1.f);
    }
    game::PauseScreen* pause() { return game::PauseScreen::Current(); }
    float timeScale() { return s.world().clock().timeScale; }
    bool paused() { return timeScale() == 0 && pause()->IsShown(); }
    void escape() {
        s.input().queueKey("Escape", true);
        s.h.step(1);
        s.input().queueKey("Escape", false);
        s.h.step(1);
    }
    void focus(bool on) {
        s.input().setFocused(on);
        s.h.step(1);
    }
    bool clickSounding() { return game::AudioManager::Instance()->soundsSource->isPlaying(); }

    scenario::ShellScene s{scenario::briefingSeen};
};

TEST_F(PauseKeys, EscapePausesAndEscapeAgainResumes) {
    escape();
    EXPECT_TRUE(paused());
    EXPECT_TRUE(clickSounding()) << "as the pause button does";
    s.h.stepSeconds(1);
    escape();
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(pause()->IsShown());
}

// A lost focus pauses a running mission; coming back, or losing it again, never resumes it.
TEST_F(PauseKeys, LostFocusPausesAndNeverResumes) {
    focus(false);
    EXPECT_TRUE(paused());
    EXPECT_FALSE(clickSounding()) << "no button was pressed";
    focus(true);
    s.h.stepSeconds(1);
    EXPECT_TRUE(paused());
    pause()->ResumeBtn_OnClick();
    focus(false);
    EXPECT_TRUE(paused());
    focus(false);
    s.h.step(2);
    EXPECT_TRUE(paused());
}

// A phone back from the background reports the loss and the return in the same events.
TEST_F(PauseKeys, FocusLostAndBackWithinOneFramePauses) {
    s.input().setFocused(false);
    s.input().setFocused(true);
    s.h.step(1);
    EXPECT_TRUE(paused());
}

// Nothing pauses under the loading screen: it would never hide (it waits in game time) and it
// would cover the pause screen. A focus lost under it pauses once it is gone, unless the focus
// came back by then.
TEST_F(PauseKeys, NothingPausesUnderTheLoadingScreen) {
    auto& loading = *game::LoadingScreenManager::Instance();
    loading.ShowLoadingScreenFor(2);
    escape();
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(pause()->IsShown());
    focus(false);
    s.h.stepSeconds(1);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_TRUE(loading.IsLoadingScreenUp());
    s.h.stepSeconds(1.1f);
    EXPECT_FALSE(loading.IsLoadingScreenUp());
    EXPECT_TRUE(paused()) << "the focus is still away";

    pause()->ResumeBtn_OnClick();
    focus(true);
    loading.ShowLoadingScreenFor(1);
    focus(false);
    focus(true);
    s.h.stepSeconds(1.5f);
    EXPECT_EQ(timeScale(), 1.f) << "the player came back before the loading screen went";
}

// A dialog answers Escape itself (here its negative button); the game does not pause under it.
// With the clock stopped by a dialog, a lost focus does nothing either.
TEST_F(PauseKeys, ADialogTakesEscapeAndAStoppedClockStaysAsItIs) {
    auto& popup = *s.h.instantiate("Templates/UI/Popup").component<game::PopupHandler>();
    int answered = 0;
    popup.SetupPopup("h", "m", [] {}, [&] {
        ++answered;
        popup.DestroyPopup();
    });
    escape();
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(pause()->IsShown());
    EXPECT_EQ(timeScale(), 1.f);

    auto& briefing = *s.h.instantiate("Templates/UI/Popup").component<game::PopupHandler>();
    briefing.SetupPopup("Briefing", "m", [] {}, nullptr);
    briefing.HideCloseBtn();
    s.world().clock().timeScale = 0;
    escape();
    focus(false);
    EXPECT_FALSE(pause()->IsShown());
    EXPECT_EQ(timeScale(), 0.f);
}

// Outside the mission there is no pause screen: Escape and a lost focus change nothing.
TEST_F(PauseKeys, OutsideTheMissionNothingPauses) {
    game::LevelLoader::Instance()->GoToMainMenu();
    s.h.step(1);
    EXPECT_EQ(game::PauseScreen::Current(), nullptr);
    escape();
    focus(false);
    EXPECT_EQ(timeScale(), 1.f);
}

}  // namespace
