// The settings panel on its shipped template, opened from the main menu as a player opens it: the
// switch pairs, the aim sensitivity slider given its range before its value (a stored setting is
// clamped once, to the panel's range, and only a clamped one is stored back), the sights
// sensitivity that follows the aim until it is set, and the HUD's size.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_listener.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/app/prefs.h"
#include "game/frontend/settings.h"
#include "tests/game/frontend/menu_fixture.h"

using engine::PrefsStore;
using game::Prefs;

namespace {

PrefsStore& store() { return PrefsStore::instance(); }

class SettingsPanel : public ::testing::Test {
protected:
    // Opens the panel from the menu's button and lets its first frame run.
    game::Settings& open(frontend_test::Menu& m) {
        m.s.h.step(1);
        EXPECT_TRUE(m.tap("Canvas/SettingsBtn"));
        m.s.h.step(1);
        engine::GameObject* panel = m.shown("Settings");
        EXPECT_NE(panel, nullptr);
        return *panel->component<game::Settings>();
    }
    static bool active(const engine::Handle<engine::Button>& b) { return b->gameObject().activeInHierarchy(); }
    static std::optional<float> storedFloat(std::string_view key) {
        PrefsStore::Kind kind;
        if (!store().kindOf(key, kind) || kind != PrefsStore::Kind::Float) return std::nullopt;
        return store().getFloat(key);
    }
};

// No stored music state: the music-on button shows; pressing it shows music-off, mutes the music
// and stores the state, which the next panel (and the audio manager on the next launch) reads.
TEST_F(SettingsPanel, NoStoredMusicStateShowsMusicOnAndPressingItMutesAndStores) {
    frontend_test::Menu m([](PrefsStore& p) { p.setInt("Gdpr", 1); });
    game::Settings& panel = open(m);
    EXPECT_TRUE(active(panel.musicOnBtn));
    EXPECT_FALSE(active(panel.musicOffBtn));
    m.silenceClick();
    EXPECT_TRUE(m.tap("Settings/Panel/Audio/MusicOnBtn"));
    EXPECT_TRUE(m.clickSounding());
    EXPECT_FALSE(active(panel.musicOnBtn));
    EXPECT_TRUE(active(panel.musicOffBtn));
    EXPECT_TRUE(game::AudioManager::Instance()->musicSource->mute);
    EXPECT_EQ(store().getInt("MusicState", -1), 0);

    EXPECT_TRUE(m.tap("Settings/Panel/DoneBtn"));
    m.s.h.step(1);
    EXPECT_EQ(m.shown("Settings"), nullptr);
    game::Settings& again = open(m);
    EXPECT_TRUE(active(again.musicOffBtn));
    EXPECT_TRUE(m.tap("Settings/Panel/Audio/MusicOffBtn"));
    EXPECT_FALSE(game::AudioManager::Instance()->musicSource->mute);
    EXPECT_EQ(store().getInt("MusicState", -1), 1);
}

// The sound pair: off silences everything but the music through the listener volume; on again.
TEST_F(SettingsPanel, SoundSwitchSetsTheListenerVolumeAndStores) {
    frontend_test::Menu m([](PrefsStore& p) { p.setInt("Gdpr", 1); });
    game::Settings& panel = open(m);
    EXPECT_TRUE(m.tap("Settings/Panel/Audio/SoundOnBtn"));
    EXPECT_EQ(engine::AudioListener::volume(), 0.f);
    EXPECT_EQ(store().getInt("SoundState", -1), 0);
    EXPECT_TRUE(active(panel.soundOffBtn));
    EXPECT_FALSE(active(panel.soundOnBtn));
    EXPECT_TRUE(m.tap("Settings/Panel/Audio/SoundOffBtn"));
    EXPECT_EQ(engine::AudioListener::volume(), 1.f);
    EXPECT_EQ(store().getInt("SoundState", -1), 1);
}

// The shipped slider is authored with the range 0..1; the panel offers minSensi..maxSensi
// (0.03..0.45 degrees a pixel). The range is set first, so a stored value in the panel's range
// shows as it is and nothing is written; only a value out of it is clamped and stored, and a
// value never stored is shown without being stored.
TEST_F(SettingsPanel, OpeningClampsTheStoredSensitivityOnceToThePanelsRange) {
    struct Case {
        const char* name;
        std::optional<float> stored;
        float defaultSensi;
        float shown;
        std::optional<float> storedAfter;
    };
    const Case cases[] = {
        {"in range", 0.4f, 0.15f, 0.4f, 0.4f},
        {"above the maximum", 1.f, 0.15f, 0.45f, 0.45f},
        {"below the minimum", 0.01f, 0.15f, 0.03f, 0.03f},
        {"never stored", std::nullopt, 0.15f, 0.15f, std::nullopt},
        {"never stored, default above the maximum", std::nullopt, 4.f, 0.45f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontend_test::Menu m([&](PrefsStore& p) {
            p.setInt("Gdpr", 1);
            if (c.stored) p.setFloat("AimSensitivity", *c.stored);
        });
        Prefs::Instance()->defaultSensi = c.defaultSensi;
        game::Settings& panel = open(m);
        EXPECT_FLOAT_EQ(panel.aimSensiSlider->value(), c.shown);
        EXPECT_FLOAT_EQ(panel.aimSensiSlider->minValue(), 0.03f);
        EXPECT_FLOAT_EQ(panel.aimSensiSlider->maxValue(), 0.45f);
        EXPECT_EQ(storedFloat("AimSensitivity").has_value(), c.storedAfter.has_value());
        if (c.storedAfter) EXPECT_FLOAT_EQ(*storedFloat("AimSensitivity"), *c.storedAfter);
    }
}

// Dragging the slider stores every value it passes; the panel closed needs no save, and the
// value label follows.
TEST_F(SettingsPanel, DraggingTheSliderStoresEachValue) {
    frontend_test::Menu m([](PrefsStore& p) { p.setInt("Gdpr", 1); });
    game::Settings& panel = open(m);
    EXPECT_TRUE(m.tap("Settings/Panel/ControlsTab"));
    engine::layoutUi(m.s.world());
    const engine::Rect r = panel.aimSensiSlider->component<engine::RectTransform>()->screenRect();
    auto& es = m.s.world().system<engine::EventSystem>();
    const float y = r.center().y;
    es.pointerDown(4, {r.x + r.width * 0.25f, y});
    EXPECT_NEAR(*storedFloat("AimSensitivity"), 0.03f + 0.42f * 0.25f, 1e-4);
    es.pointerMove(4, {r.x + r.width * 0.5f, y});
    EXPECT_NEAR(*storedFloat("AimSensitivity"), 0.24f, 1e-4);
    es.pointerMove(4, {r.x + r.width, y});
    es.pointerUp(4, {r.x + r.width, y});
    EXPECT_FLOAT_EQ(*storedFloat("AimSensitivity"), 0.45f);
    EXPECT_EQ(panel.aimSensiValueTxt->text, "0.45°/px");
    EXPECT_TRUE(m.tap("Settings/Panel/DoneBtn"));
    m.s.h.step(1);
    EXPECT_FLOAT_EQ(Prefs::Instance()->AimSensitivity(), 0.45f);
}

// The sights sensitivity follows the aim (scaled by the zoom's field-of-view ratio) while the
// player has not set it, without being stored; once set, it keeps its own value.
TEST_F(SettingsPanel, SightsSensitivityFollowsTheAimUntilSet) {
    frontend_test::Menu m([](PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setFloat("AimSensitivity", 0.2f);
    });
    game::Settings& panel = open(m);
    const float ratio = panel.zoomFovRatio;
    EXPECT_FLOAT_EQ(panel.zoomAimSensiSlider->value(), 0.2f * ratio);
    EXPECT_FALSE(storedFloat("ZoomAimSensitivity"));

    panel.aimSensiSlider->setValue(0.3f);
    EXPECT_FLOAT_EQ(panel.zoomAimSensiSlider->value(), 0.3f * ratio);
    EXPECT_FALSE(storedFloat("ZoomAimSensitivity")) << "following is not setting";

    panel.zoomAimSensiSlider->setValue(0.1f);
    EXPECT_FLOAT_EQ(*storedFloat("ZoomAimSensitivity"), 0.1f);
    panel.aimSensiSlider->setValue(0.4f);
    EXPECT_FLOAT_EQ(panel.zoomAimSensiSlider->value(), 0.1f);
    EXPECT_FLOAT_EQ(Prefs::Instance()->ZoomAimSensitivity(0.5f), 0.1f) << "a set value holds for every weapon";
}

// The HUD size in percent: 100 % by default and unstored, moved to 130 % stores 1.3, and a
// stored size beyond 150 % shows and stores the largest.
TEST_F(SettingsPanel, HudSizeSliderInPercent) {
    {
        frontend_test::Menu m([](PrefsStore& p) { p.setInt("Gdpr", 1); });
        game::Settings& panel = open(m);
        EXPECT_FLOAT_EQ(panel.hudSizeSlider->minValue(), 75.f);
        EXPECT_FLOAT_EQ(panel.hudSizeSlider->maxValue(), 150.f);
        EXPECT_FLOAT_EQ(panel.hudSizeSlider->value(), 100.f);
        EXPECT_EQ(panel.hudSizeValueTxt->text, "100%");
        EXPECT_FALSE(storedFloat("HudScale"));
        panel.hudSizeSlider->setValue(130.4f);
        EXPECT_FLOAT_EQ(*storedFloat("HudScale"), 1.3f);
        EXPECT_EQ(panel.hudSizeValueTxt->text, "130%");
    }
    frontend_test::Menu m([](PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setFloat("HudScale", 2.f);
    });
    game::Settings& panel = open(m);
    EXPECT_FLOAT_EQ(panel.hudSizeSlider->value(), 150.f);
    EXPECT_FLOAT_EQ(*storedFloat("HudScale"), 1.5f);
}

// The panel is in pages under a row of tabs: Audio shows first, a tab shows its page alone and
// takes the selected colours, and each page's controls work there (mouse smoothing and the
// frame-time counter are switches like music and sound; every slider shows its value and unit).
TEST_F(SettingsPanel, PagesShowOneAtATimeUnderTheirTabs) {
    frontend_test::Menu m([](PrefsStore& p) { p.setInt("Gdpr", 1); });
    game::Settings& panel = open(m);
    ASSERT_EQ(panel.pages.size(), 3u);
    ASSERT_EQ(panel.pageTabs.size(), 3u);
    const char* names[] = {"Audio", "Controls", "Graphics"};
    auto shownPages = [&] {
        std::string out;
        for (const auto& page : panel.pages) out += page->activeInHierarchy() ? page->name() + " " : "";
        return out;
    };
    EXPECT_EQ(shownPages(), "Audio ");
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(m.tap(std::string("Settings/Panel/") + names[i] + "Tab"));
        EXPECT_EQ(shownPages(), std::string(names[i]) + " ");
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(panel.pageTabs[size_t(t)]->component<engine::Image>()->color,
                      t == i ? panel.tabSelectedClr : panel.tabNormalClr);
    }
    panel.ShowPage(7);  // no such page: nothing changes
    EXPECT_EQ(shownPages(), "Audio ");

    EXPECT_TRUE(m.tap("Settings/Panel/ControlsTab"));
    EXPECT_EQ(panel.aimSensiValueTxt->text, "0.15°/px");
    EXPECT_TRUE(active(panel.mouseSmoothingOffBtn)) << "off by default";
    EXPECT_TRUE(m.tap("Settings/Panel/Controls/MouseSmoothingOffBtn"));
    EXPECT_TRUE(Prefs::Instance()->IsMouseSmoothingOn());
    EXPECT_EQ(store().getInt("MouseSmoothing", -1), 1);
    EXPECT_TRUE(m.tap("Settings/Panel/Controls/MouseSmoothingOnBtn"));
    EXPECT_EQ(store().getInt("MouseSmoothing", -1), 0);

    EXPECT_TRUE(m.tap("Settings/Panel/GraphicsTab"));
    EXPECT_EQ(panel.hudSizeValueTxt->text, "100%");
    EXPECT_TRUE(active(panel.frameTimeOffBtn)) << "off by default";
    EXPECT_TRUE(m.tap("Settings/Panel/Graphics/FrameTimeOffBtn"));
    EXPECT_EQ(store().getInt("ShowFrameTime", -1), 1);
    EXPECT_TRUE(active(panel.frameTimeOnBtn));
}

// A preference file of an earlier build (before the pages and their new settings) opens on
// every page with its values, and looking through the panel stores nothing new or changed.
TEST_F(SettingsPanel, AnEarlierBuildsFileOpensOnEveryPageUnchanged) {
    std::ifstream in(TD_SOURCE_DIR "/tests/game/app/prefs_from_an_earlier_build.json");
    const nlohmann::json old = nlohmann::json::parse(in)["values"];
    frontend_test::Menu m([&](PrefsStore& p) {
        for (const auto& [key, v] : old.items()) {
            if (v["type"] == "int") p.setInt(key, v["value"].get<int>());
            else if (v["type"] == "float") p.setFloat(key, v["value"].get<float>());
            else p.setString(key, v["value"].get<std::string>());
        }
    });
    auto entries = [] {
        std::vector<std::string> out;
        for (const PrefsStore::Entry& e : store().entries())
            if (e.key != "LaunchCounter")
                out.push_back(e.key + "=" + std::to_string(e.intValue) + "/" + std::to_string(e.floatValue) + "/" + e.stringValue);
        return out;
    };
    m.s.h.step(1);
    const std::vector<std::string> before = entries();
    game::Settings& panel = open(m);
    EXPECT_TRUE(active(panel.musicOnBtn));
    EXPECT_TRUE(active(panel.soundOffBtn));
    EXPECT_TRUE(m.tap("Settings/Panel/ControlsTab"));
    EXPECT_EQ(panel.aimSensiValueTxt->text, "0.21°/px");
    EXPECT_EQ(panel.zoomAimSensiValueTxt->text, "0.09°/px");  // 0.085, stored for the sights
    EXPECT_TRUE(active(panel.mouseSmoothingOffBtn));
    EXPECT_TRUE(m.tap("Settings/Panel/GraphicsTab"));
    EXPECT_EQ(panel.hudSizeValueTxt->text, "120%");
    EXPECT_TRUE(active(panel.frameTimeOffBtn));
    EXPECT_TRUE(m.tap("Settings/Panel/DoneBtn"));
    m.s.h.step(1);
    EXPECT_EQ(entries(), before);
}

}  // namespace
