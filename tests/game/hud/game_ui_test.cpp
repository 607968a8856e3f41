// The mission HUD (the shipped GameUI template): how it shows hit points, ammunition and the
// countdown, the defuse button's events in their order and its release when it hides under a
// finger, the bomb's vicinity, the pause button, and its layout on phone and desktop screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"
#include "game/explosives/bomb.h"
#include "game/hud/game_ui.h"
#include "game/hud/pause_screen.h"
#include "game/player/controls.h"
#include "tests/scenario/game_scene.h"

namespace {

using engine::Color;
using engine::Vec2;

struct Hud : scenario::GameScene {
    game::GameUI* ui = nullptr;
    std::vector<std::string> events;  // defuse events, with what the HUD showed at each

    // With a stored HUD size, the preferences exist (in memory) before the HUD's first frame.
    explicit Hud(float storedHudScale = 0) {
        if (storedHudScale > 0) {
            engine::PrefsStore::instance().openInMemory();
            engine::PrefsStore::instance().deleteAll();
            h.world().createObject("Prefs").addComponent<game::Prefs>().SetHudScale(storedHudScale);
        }
        std::string err;
        auto t = engine::Resources::load<engine::Template>("Templates/UI/GameUI", &err);
        if (!t) throw std::runtime_error(err);
        ui = engine::instantiate(*t).component<game::GameUI>();
        h.step(1);
        game::GameUI::BombDefuseStarted.subscribe([this] { events.push_back("started " + shown()); }, ui->id());
        game::GameUI::BombDefuseStopped.subscribe([this] { events.push_back("stopped " + shown()); }, ui->id());
    }
    engine::GameObject& element(const std::string& path) { return *h.find("GameUI/" + path); }
    bool active(const std::string& path) { return element(path).activeInHierarchy(); }
    // Which of the parts hidden while defusing show, and whether the defusal panel does.
    std::string shown() {
        std::string s;
        for (const auto& part : ui->objectsToHideWhileDefusing) s += part->activeInHierarchy() ? "+" : "-";
        return s + (active("DefuseInfo") ? " panel" : " no panel");
    }
    Vec2 centre(const std::string& path) {
        engine::layoutUi(h.world());
        return element(path).component<engine::RectTransform>()->screenRect().center();
    }
    std::string text(const std::string& path) { return element(path).component<engine::Text>()->text; }
    Color textColour(const std::string& path) { return element(path).component<engine::Text>()->color; }
    Color imageColour(const std::string& path) { return element(path).component<engine::Image>()->color; }
};

TEST(HudReadouts, HitPointsAreFlooredNeverNegativeAndRedUnder20) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float hp;
        const char* shown;
        bool red;
    } cases[] = {{19.9f, "19", true}, {20, "20", false}, {-3, "0", true}, {100.7f, "100", false},
                 {0.4f, "0", true}, {nan, "0", true}, {1e12f, "2147483647", false}};
    Hud hud;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        hud.ui->UpdatePlayerHP(c.hp);
        EXPECT_EQ(hud.text("Health/Value"), c.shown);
        const Color expect = c.red ? Color::red() : Color::white();
        EXPECT_EQ(hud.textColour("Health/Value"), expect);
        EXPECT_EQ(hud.imageColour("Health/Icon"), expect) << "the icon takes the number's colour";
    }
}

TEST(HudReadouts, CountdownIsWholeSecondsHalvesToEvenRedFrom14) {
    struct Case {
        float time;
        const char* shown;
        bool red;
    } cases[] = {{14.5f, "14", true}, {15.5f, "16", false}, {14.6f, "15", false}, {15, "15", false},
                 {-2, "0", true},     {0.5f, "0", true},    {95.2f, "95", false}};
    Hud hud;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        hud.ui->UpdateBombTimer(c.time);
        EXPECT_EQ(hud.text("Countdown/Value"), c.shown);
        const Color expect = c.red ? Color::red() : Color::white();
        EXPECT_EQ(hud.textColour("Countdown/Value"), expect);
        EXPECT_EQ(hud.imageColour("Countdown/Icon"), expect);
    }
}

TEST(HudReadouts, AmmunitionHintAndProgress) {
    Hud hud;
    hud.ui->SetAmmoColor(Color::red());
    hud.ui->UpdateAmmo(0, 30);  // the magazine beside the reserve
    EXPECT_EQ(hud.text("Ammo/Value"), "0 / 30");
    EXPECT_EQ(hud.textColour("Ammo/Value"), Color::red()) << "the colour is left alone";
    hud.ui->UpdateAmmo(12, 150);
    EXPECT_EQ(hud.text("Ammo/Value"), "12 / 150");
    hud.ui->SetBombHeightInfoTxt("The bomb is on the roof");
    EXPECT_EQ(hud.text("BombHeightInfo"), "The bomb is on the roof");
    hud.ui->SetBombDefuseProgress(0.25f);
    EXPECT_EQ(hud.element("DefuseInfo/Bar/Fill").component<engine::Image>()->fillAmount(), 0.25f);
}

TEST(HudStart, MakesTheHiddenPauseScreenAndHidesTheDefuseParts) {
    Hud hud;
    ASSERT_TRUE(hud.ui->pauseScreenHandler);
    EXPECT_EQ(hud.ui->pauseScreenHandler.get(), game::PauseScreen::Current());
    EXPECT_FALSE(hud.ui->pauseScreenHandler->IsShown());
    EXPECT_FALSE(hud.active("DefuseBtn"));
    EXPECT_FALSE(hud.active("DefuseInfo"));
}

// Down: the panel shows and the listed parts hide before BombDefuseStarted; up: the panel hides
// and BombDefuseStopped comes before the parts show again.
TEST(HudDefuse, PressAndReleaseRaiseTheirEventsInOrder) {
    Hud hud;
    game::Bomb::PlayerEnteredVicinity.raise();
    ASSERT_TRUE(hud.active("DefuseBtn"));
    ASSERT_EQ(hud.ui->objectsToHideWhileDefusing.size(), 4u);
    const Vec2 at = hud.centre("DefuseBtn");
    hud.input().queueTouch(2, engine::TouchPhase::Began, at);
    hud.h.step(1);
    hud.h.step(10);
    EXPECT_EQ(hud.events, std::vector<std::string>{"started ---- panel"});
    hud.input().queueTouch(2, engine::TouchPhase::Ended, at);
    hud.h.step(1);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"started ---- panel", "stopped ---- no panel"}));
    EXPECT_EQ(hud.shown(), "++++ no panel");
}

// Leaving the bomb (or the HUD hiding) while the button is held releases it there and then: the
// defusal hears its stop once, and the finger's later lift adds nothing.
TEST(HudDefuse, HiddenWhileHeldItStopsTheDefusalOnce) {
    struct Case {
        const char* name;
        void (*hide)(Hud&);
    } cases[] = {
        {"left the bomb", [](Hud&) { game::Bomb::PlayerLeftVicinity.raise(); }},
        {"HUD hidden", [](Hud& h) { h.ui->EnableUI(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud;
        game::Bomb::PlayerEnteredVicinity.raise();
        const Vec2 at = hud.centre("DefuseBtn");
        hud.input().queueTouch(2, engine::TouchPhase::Began, at);
        hud.h.step(2);
        c.hide(hud);
        ASSERT_EQ(hud.events.size(), 2u);
        EXPECT_EQ(hud.events[1].substr(0, 7), "stopped");
        EXPECT_FALSE(hud.active("DefuseInfo"));
        for (const auto& part : hud.ui->objectsToHideWhileDefusing)
            EXPECT_TRUE(part->activeSelf()) << "shown again: " << part->name();
        hud.input().queueTouch(2, engine::TouchPhase::Ended, at);
        hud.h.step(2);
        hud.ui->EnableUI(true);
        game::Bomb::PlayerEnteredVicinity.raise();
        hud.h.step(2);
        EXPECT_EQ(hud.events.size(), 2u) << "nothing more";
        EXPECT_EQ(hud.shown(), "++++ no panel");
    }
}

TEST(HudDefuse, FollowsTheBombsVicinityWhileEnabled) {
    Hud hud;
    game::Bomb::PlayerEnteredVicinity.raise();
    EXPECT_TRUE(hud.active("DefuseBtn"));
    game::Bomb::PlayerLeftVicinity.raise();
    EXPECT_FALSE(hud.active("DefuseBtn"));
    hud.ui->EnableUI(false);  // a hidden HUD no longer listens
    game::Bomb::PlayerEnteredVicinity.raise();
    EXPECT_FALSE(hud.element("DefuseBtn").activeSelf());
    hud.ui->EnableUI(true);
    game::Bomb::PlayerEnteredVicinity.raise();
    EXPECT_TRUE(hud.active("DefuseBtn"));
}

// The touch controls show while touch is the input in use: the mouse and keys or a pad hide
// them, and the first touch brings them back and lands on the button under it.
TEST(HudInput, TouchControlsHideForMouseKeysAndPadAndComeBackAtTheFirstTouch) {
    const char* controls[] = {"Joystick", "Controls", "PauseBtn"};
    struct Case {
        const char* name;
        void (*use)(engine::Input&);
    } cases[] = {
        {"a key", [](engine::Input& in) { in.queueKey("W", true); }},
        {"the mouse", [](engine::Input& in) { in.queueAxisDelta("Mouse X", 5); }},
        {"a pad", [](engine::Input& in) { in.queueKey("Pad A", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud;
        for (const char* path : controls) EXPECT_TRUE(hud.active(path)) << path;
        const Vec2 fire = hud.centre("Controls/FireBtn");
        c.use(hud.input());
        hud.h.step(2);
        for (const char* path : controls) EXPECT_FALSE(hud.active(path)) << path;
        EXPECT_TRUE(hud.active("Crosshair"));
        EXPECT_TRUE(hud.active("Ammo"));
        hud.input().queueTouch(5, engine::TouchPhase::Began, fire);
        hud.h.step(1);
        for (const char* path : controls) EXPECT_TRUE(hud.active(path)) << path;
        EXPECT_TRUE(hud.element("Controls").component<game::Controls>()->FireBtnHeld()) << "the first touch presses";
    }
}

// Without touch the defuse button draws nothing but stays, held by its key as a finger holds it
// (the window presses it with a bound key's touch); a hint names the key, and the defusal
// panel with its progress shows. The touch controls stay hidden when the defusal ends.
TEST(HudInput, TheDefuseKeyHoldsTheHiddenButtonAndItsProgressShows) {
    struct Case {
        const char* key;
        const char* hint;
    } cases[] = {{"E", "HOLD E TO DEFUSE"}, {"Pad Y", "HOLD Y TO DEFUSE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Hud hud;
        game::Bomb::PlayerEnteredVicinity.raise();
        const Vec2 at = hud.centre("DefuseBtn");
        EXPECT_GT(hud.imageColour("DefuseBtn").a, 0.5f) << "drawn for a finger";
        EXPECT_FALSE(hud.active("DefuseKeyHint"));
        hud.input().queueKey(c.key, true);
        hud.input().queueTouch(engine::kFirstBoundKeyTouchId, engine::TouchPhase::Began, at);
        hud.h.step(2);
        ASSERT_TRUE(hud.active("DefuseBtn"));
        EXPECT_EQ(hud.imageColour("DefuseBtn").a, 0.f);
        EXPECT_EQ(hud.element("DefuseBtn/Label").component<engine::Text>()->color.a, 0.f);
        ASSERT_TRUE(hud.active("DefuseKeyHint"));
        EXPECT_EQ(hud.text("DefuseKeyHint/Label"), c.hint);
        EXPECT_EQ(hud.events, std::vector<std::string>{"started ---- panel"});
        hud.ui->SetBombDefuseProgress(0.5f);
        EXPECT_TRUE(hud.active("DefuseInfo/Bar/Fill"));
        EXPECT_FLOAT_EQ(hud.element("DefuseInfo/Bar/Fill").component<engine::Image>()->fillAmount(), 0.5f);
        hud.input().queueKey(c.key, false);
        hud.input().queueTouch(engine::kFirstBoundKeyTouchId, engine::TouchPhase::Ended, at);
        hud.h.step(1);
        ASSERT_EQ(hud.events.size(), 2u);
        EXPECT_EQ(hud.events[1], "stopped ---- no panel");
        EXPECT_EQ(hud.shown(), "--++ no panel") << "the stick and buttons stay hidden, the crosshair and ammunition show";
        game::Bomb::PlayerLeftVicinity.raise();
        EXPECT_FALSE(hud.active("DefuseKeyHint"));
        // A finger: the button draws again and the hint goes.
        game::Bomb::PlayerEnteredVicinity.raise();
        hud.input().queueTouch(6, engine::TouchPhase::Began, {640, 500});
        hud.h.step(1);
        EXPECT_GT(hud.imageColour("DefuseBtn").a, 0.5f);
        EXPECT_FALSE(hud.active("DefuseKeyHint"));
        EXPECT_EQ(hud.shown(), "++++ no panel");
    }
}

// The button pauses as the Escape key does: the clock stops at once and the pause screen shows.
TEST(HudPause, ThePauseButtonFreezesTheGame) {
    Hud hud;
    const double before = hud.h.world().clock().time;
    hud.input().queueTouch(2, engine::TouchPhase::Began, hud.centre("PauseBtn"));
    hud.h.step(1);
    hud.input().queueTouch(2, engine::TouchPhase::Ended, hud.centre("PauseBtn"));
    hud.h.step(1);
    EXPECT_EQ(hud.h.world().clock().timeScale, 0);
    EXPECT_TRUE(hud.ui->pauseScreenHandler->IsShown());
    const double paused = hud.h.world().clock().time;
    hud.h.step(30);
    EXPECT_EQ(hud.h.world().clock().time, paused);
    EXPECT_LE(paused - before, 2.5 * hud.h.frameTime());
    hud.ui->pauseScreenHandler->ResumeBtn_OnClick();
    EXPECT_EQ(hud.h.world().clock().timeScale, 1);
}

// The layout on a 6-inch 2400x1080 phone, 16:9 and 16:10 screens and a 4:3 tablet: every
// element on the screen inside the safe margins, the controls clear of one another and of the
// readouts, and thumb-sized on the phone.
TEST(HudLayout, ControlsAreApartInsideTheMarginsAndThumbSized) {
    const char* controls[] = {"Joystick", "Controls/FireBtn", "Controls/ReloadBtn", "Controls/ZoomBtn",
                              "Controls/SwitchBtn", "DefuseBtn", "PauseBtn"};
    const char* readouts[] = {"Minimap", "Health", "Countdown", "Ammo"};
    struct Screen {
        float w, h;
    } screens[] = {{2400, 1080}, {1280, 720}, {1920, 1200}, {1024, 768}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        Hud hud;
        hud.input().setScreenSize({s.w, s.h});
        hud.ui->ShowDefuseBtn(true);
        engine::layoutUi(hud.h.world());
        const float unit = s.h / 720;  // pixels per canvas unit
        std::vector<std::pair<std::string, engine::Rect>> rects;
        for (const char* p : controls) rects.emplace_back(p, hud.element(p).component<engine::RectTransform>()->screenRect());
        for (const char* p : readouts) rects.emplace_back(p, hud.element(p).component<engine::RectTransform>()->screenRect());
        for (size_t i = 0; i < rects.size(); ++i) {
            const engine::Rect& r = rects[i].second;
            EXPECT_GE(r.x, 40 * unit) << rects[i].first;
            EXPECT_LE(r.x + r.width, s.w - 40 * unit) << rects[i].first;
            EXPECT_GE(r.y, 20 * unit) << rects[i].first;
            EXPECT_LE(r.y + r.height, s.h - 20 * unit) << rects[i].first;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const engine::Rect& o = rects[j].second;
                const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y ||
                                   o.y + o.height <= r.y;
                EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first;
            }
        }
        if (s.w == 2400) {
            // 2400x1080 on a 6-inch diagonal.
            const float pxPerMm = std::hypot(s.w, s.h) / (6 * 25.4f);
            auto mm = [&](const char* p) { return hud.element(p).component<engine::RectTransform>()->screenRect().width / pxPerMm; };
            EXPECT_GE(mm("Joystick"), 20);
            EXPECT_GE(mm("Controls/FireBtn"), 13);
            EXPECT_GE(mm("DefuseBtn"), 13);
            for (const char* p : {"Controls/ReloadBtn", "Controls/ZoomBtn", "Controls/SwitchBtn"}) EXPECT_GE(mm(p), 9) << p;
            EXPECT_GE(mm("PauseBtn"), 7.5f);
        }
    }
}

// The player's HUD size setting scales the whole HUD about the screen.
TEST(HudLayout, FollowsThePlayersHudSize) {
    auto width = [](Hud& hud, const char* p) {
        return hud.element(p).component<engine::RectTransform>()->screenRect().width;
    };
    float authored = 0;
    {
        Hud hud;
        engine::layoutUi(hud.h.world());
        authored = width(hud, "Controls/FireBtn");
    }
    for (float scale : {0.75f, 1.5f, 3.f}) {
        SCOPED_TRACE(scale);
        Hud hud(scale);
        engine::layoutUi(hud.h.world());
        EXPECT_NEAR(width(hud, "Controls/FireBtn"), authored * std::min(scale, 1.5f), 1e-3f) << "stored values read clamped";
    }
}

// Only the controls take touches: the readouts, the crosshair and the panels let them through,
// so a finger on them looks around.
TEST(HudLayout, ReadoutsDoNotTakeTouches) {
    Hud hud;
    hud.ui->ShowDefuseInfo(true);
    auto& es = hud.h.world().system<engine::EventSystem>();
    for (const char* p : {"Health", "Health/Value", "Countdown", "Ammo", "BombHeightInfo", "Crosshair/Mark", "DefuseInfo",
                          "Minimap"}) {
        SCOPED_TRACE(p);
        engine::GameObject* hit = es.hitTest(hud.centre(p));
        EXPECT_EQ(hit, nullptr) << engine::World::pathOf(*hit);
    }
}

}  // namespace
