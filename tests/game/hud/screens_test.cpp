// The pause, clear and fail screens on their shipped templates, in the mission scene reached from
// "MainMenu" as a player reaches it: their buttons (tapped through the event system) click first
// and then do their work, only Resume restarts the clock, the clear screen's count-up runs in real
// time with the game stopped, and the frame-time counter's label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/render/debug_label.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/app/level_loader.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/prefs.h"
#include "game/hud/fps_display.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/hud/pause_screen.h"
#include "game/services/audio_manager.h"
#include "tests/scenario/shell_scene.h"

namespace {

bool clickSounding() { return game::AudioManager::Instance()->soundsSource->isPlaying(); }

// Records whether the button click was already sounding when its object came up or went away.
struct ClickProbe : engine::Component {
    static std::vector<std::string>* seen;
    void note(const char* what) {
        if (seen) seen->push_back(std::string(what) + (clickSounding() ? " after the click" : " before the click"));
    }
    void onCreate() override { note("made"); }
    void onDisable() override { note("hidden"); }
};
std::vector<std::string>* ClickProbe::seen = nullptr;

// Keeps this frame's immediate-mode labels (they are dropped at the frame's end).
struct LabelSpy : engine::Component {
    std::vector<engine::DebugLabels::Label> labels;
    void onLateTick() override { labels = world().system<engine::DebugLabels>().labels(); }
};

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            engine::TypeRegistry::instance().add<ClickProbe>("ClickProbe");
            registered = true;
        }
        ClickProbe::seen = &seen;
        ASSERT_TRUE(s.loaded);
        game::LevelLoader::Instance()->StartGame(false);
        s.h.stepSeconds(scenario::kMissionStartUp);
        ASSERT_EQ(s.scene(), "Town Scene");
        probeTemplate = s.h.templateFromJson(R"({"name": "ProbeScreen", "components": [{"type": "ClickProbe"}]})");
        game::LoadingScreenManager::Instance()->loadingScreenPrefab = probeTemplate;
    }
    void TearDown() override { ClickProbe::seen = nullptr; }

    template <class T> T& show(const std::string& tmpl) {
        return *s.h.instantiate("Templates/UI/" + tmpl).component<T>();
    }
    // A finger taps the element at `path` (from the screen's root) through the event system.
    void tap(engine::Component& screen, const std::string& path) {
        engine::layoutUi(s.world());
        engine::Transform* t = screen.transform().find(path);
        ASSERT_NE(t, nullptr) << path;
        engine::Vec2 at = t->gameObject().component<engine::RectTransform>()->screenRect().center();
        auto& es = s.world().system<engine::EventSystem>();
        es.pointerDown(9, at);
        es.pointerUp(9, at);
    }
    void silenceClick() { game::AudioManager::Instance()->soundsSource->stop(); }
    engine::Clock& clock() { return s.world().clock(); }
    engine::Text& text(engine::Component& screen, const std::string& path) {
        return *screen.transform().find(path)->gameObject().component<engine::Text>();
    }

    scenario::ShellScene s{scenario::briefingSeen};
    std::vector<std::string> seen;
    std::shared_ptr<engine::Template> probeTemplate;
};

// Every button of the three screens plays the click before anything else, then does its work.
// Where that work shows in the middle of the handler (a loading screen put up, the pause screen
// hidden) the probe saw the click already sounding; the clock is restarted by Resume alone.
TEST_F(Screens, EveryButtonClicksFirstThenDoesItsWork) {
    struct Case {
        const char* screen;
        const char* button;
        const char* scene;  // the switch asked for ("" none)
        bool loading;       // through the loading screen
        float timeScale;    // after the tap
    };
    const Case cases[] = {
        {"PauseScreen", "Panel/ResumeBtn", "", false, 1},
        {"PauseScreen", "Panel/RestartBtn", "Town Scene", true, 0},
        {"PauseScreen", "Panel/HomeBtn", "MainMenu", false, 0},
        {"LevelClearScreen", "Panel/NextBtn", "Town Scene", true, 0},
        {"LevelClearScreen", "Panel/HomeBtn", "MainMenu", false, 0},
        {"LevelFailScreen", "Panel/RetryBtn", "Town Scene", true, 0},
        {"LevelFailScreen", "Panel/HomeBtn", "MainMenu", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.button);
        if (s.scene() != "Town Scene") game::LevelLoader::Instance()->StartGame(false);
        s.h.stepSeconds(scenario::kMissionStartUp);  // the mission's start-up (its player starts the clock) is behind us
        engine::GameObject& screen = s.h.instantiate("Templates/UI/" + std::string(c.screen));
        screen.addComponent<ClickProbe>();
        clock().timeScale = 0;
        silenceClick();
        seen.clear();
        const int ads = s.interstitials();
        tap(*screen.component<engine::RectTransform>(), c.button);
        EXPECT_TRUE(clickSounding());
        if (c.loading) {
            EXPECT_EQ(seen, (std::vector<std::string>{"made after the click"}));
        } else if (*c.scene == 0) {
            EXPECT_EQ(seen, (std::vector<std::string>{"hidden after the click"}));
        } else {
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_EQ(clock().timeScale, c.timeScale);
        EXPECT_EQ(s.interstitials(), ads) << "a result screen asked for its advert already";
        s.h.step(1);
        if (*c.scene) {
            EXPECT_EQ(s.scene(), c.scene);
        }
        EXPECT_EQ(clock().timeScale, c.timeScale) << "the next scene sets it, not the router: " << s.scene();
    }
}

// Resume starts the clock at 1 whatever it was set to before, and hides the screen.
TEST_F(Screens, ResumeRestoresTimeScaleOneWhateverItWas) {
    auto& pause = show<game::PauseScreen>("PauseScreen");
    for (float before : {0.f, 0.25f, 3.f}) {
        clock().timeScale = before;
        pause.SetVisibility(true);
        pause.ResumeBtn_OnClick();
        EXPECT_EQ(clock().timeScale, 1.f);
        EXPECT_FALSE(pause.IsShown());
    }
}

// With the game stopped, the kill cash climbs 0 → 250 over one real second in per-frame steps,
// after half a second, and ends exactly at 250; a count from a value to itself leaves its text.
TEST_F(Screens, ClearScreenCountsUpInRealTimeWithTheGameStopped) {
    auto& clear = show<game::LevelClearScreen>("LevelClearScreen");
    clock().timeScale = 0;
    const double scaledAtStart = clock().time;
    clear.headshotsCashTxt->text = "untouched";
    clear.SetTotalCashTxt("1000");
    clear.SetRewards(250, 0, 5, 0, 1250);
    EXPECT_EQ(clear.killsTxt->text, "KILLS (5)");
    EXPECT_EQ(clear.headshotsTxt->text, "HEADSHOTS (0)");

    std::vector<int> kills;
    int framesTo250 = -1;
    for (int f = 1; f <= 120; ++f) {
        s.h.step(1);
        kills.push_back(std::stoi(clear.killsCashTxt->text));
        if (framesTo250 < 0 && kills.back() == 250) framesTo250 = f;
    }
    EXPECT_EQ(kills[25], 0) << "waits half a second first";
    EXPECT_EQ(framesTo250, 90) << "0.5 s of waiting, then 1 s of counting, at 60 frames a second";
    for (size_t i = 1; i < kills.size(); ++i) {
        EXPECT_GE(kills[i], kills[i - 1]);
        EXPECT_LE(kills[i] - kills[i - 1], 5) << "per-frame steps of about 250 / 60";
    }
    EXPECT_EQ(kills.back(), 250);
    EXPECT_EQ(clear.headshotsCashTxt->text, "untouched");
    s.h.stepSeconds(0.5f + 0.5f + 0.5f);
    const int midway = std::stoi(clear.totalCashTxt->text);
    EXPECT_GT(midway, 1000);
    EXPECT_LT(midway, 1250);
    s.h.stepSeconds(1);
    EXPECT_EQ(clear.totalCashTxt->text, "1250");
    EXPECT_EQ(clock().time, scaledAtStart) << "the game stayed stopped";
}

// A mission without kills or headshots: the cash texts keep the template's, the total its old
// value (which is the new one).
TEST_F(Screens, ClearScreenWithNothingEarnedLeavesItsTexts) {
    auto& clear = show<game::LevelClearScreen>("LevelClearScreen");
    const std::string killsBefore = clear.killsCashTxt->text, headshotsBefore = clear.headshotsCashTxt->text;
    clock().timeScale = 0;
    clear.SetTotalCashTxt("700");
    clear.SetRewards(0, 0, 0, 0, 700);
    s.h.stepSeconds(5);
    EXPECT_EQ(clear.killsCashTxt->text, killsBefore);
    EXPECT_EQ(clear.headshotsCashTxt->text, headshotsBefore);
    EXPECT_EQ(clear.totalCashTxt->text, "700");
}

TEST_F(Screens, FailScreenShowsTheReason) {
    auto& fail = show<game::LevelFailScreen>("LevelFailScreen");
    fail.SetReasonTxt("The bomb exploded!");
    EXPECT_EQ(fail.reasonTxt->text, "The bomb exploded!");
    EXPECT_EQ(&text(fail, "Panel/Reason"), fail.reasonTxt.get());
}

// The counter is off by default: nothing is drawn until the player's setting turns it on. It
// starts from 0: the first frame reads a tenth of the frame time and ten times the rate; at a
// steady 60 frames a second it settles on 16.7 ms and 60 fps, also with the game stopped.
// Top-left, 2.5% of the screen's height, white over a dark shadow.
TEST_F(Screens, FrameTimeCounterIsOffByDefaultAndConvergesOnTheRealFrameTime) {
    ASSERT_TRUE(game::Prefs::Instance());
    game::Prefs& prefs = *game::Prefs::Instance();
    engine::GameObject& go = s.world().createObject("Counter");
    go.addComponent<game::FPSDisplay>();
    LabelSpy& spy = go.addComponent<LabelSpy>();
    auto labels = [&] {  // this counter's: its shadow, then the text, the last two queued (the
                         // scene has its own, older counter)
        std::vector<engine::DebugLabels::Label> found;
        for (const auto& l : spy.labels)
            if (l.text.find(" ms (") != std::string::npos) found.push_back(l);
        if (found.size() > 2) found.erase(found.begin(), found.end() - 2);
        return found;
    };
    s.h.step(1);
    EXPECT_TRUE(labels().empty()) << "off by default";
    prefs.SetIsFrameTimeShown(true);
    s.h.step(1);
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[1].text, "3.2 ms (316 fps)");  // two frames from 0
    clock().timeScale = 0;
    s.h.step(118);
    ASSERT_EQ(labels().size(), 2u);
    const engine::DebugLabels::Label shadow = labels()[0], text = labels()[1];
    EXPECT_EQ(text.text, "16.7 ms (60 fps)");
    EXPECT_EQ(shadow.text, text.text);
    const engine::Vec2 screen = s.world().system<engine::Input>().screenSize();
    const int size = std::max(16, int(screen.y) * 25 / 1000);
    EXPECT_EQ(text.style.fontSize, size);
    EXPECT_EQ(text.rect.y, 0);
    EXPECT_EQ(text.rect.height, float(size));
    EXPECT_GT(shadow.rect.x, text.rect.x);
    EXPECT_GT(shadow.rect.y, text.rect.y);
    EXPECT_EQ(text.style.color, engine::Color::white());
    EXPECT_LT(shadow.style.color.r + shadow.style.color.g + shadow.style.color.b, 0.1f);
    EXPECT_EQ(text.style.alignment, engine::TextAnchor::UpperLeft);
    prefs.SetIsFrameTimeShown(false);
    s.h.step(1);
    EXPECT_TRUE(labels().empty());
}

}  // namespace
