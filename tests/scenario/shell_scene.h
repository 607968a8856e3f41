#pragma once
// The game started as a player starts it, headless: the shipped data, fresh preferences in
// memory, a fresh headless advertising kit, and "MainMenu" loaded with its survivors (the
// preferences, the audio manager, the scene router, the loading screen manager, the pause keys).
// Scene switches asked for in a frame happen at that frame's end, as in the game.
#include <string>

#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "tests/scenario/game_scene.h"

namespace scenario {

// The preferences of a player who has read the mission's briefing: a mission starts without it.
inline void briefingSeen(engine::PrefsStore& p) { p.setInt("StartPopupShown", 1); }
// A mission's start-up: its loading screen for 2 s, then the player has the controls.
constexpr float kMissionStartUp = 2.1f;

class ShellScene : public GameScene {
public:
    // `prefs` runs on the empty store before the first scene loads (stored switches, mission).
    template <class F>
    explicit ShellScene(F prefs) {
        engine::PrefsStore::instance().openInMemory();
        engine::PrefsStore::instance().deleteAll();
        engine::Ads::setInstance(nullptr);
        prefs(engine::PrefsStore::instance());
        loaded = h.loadScene("MainMenu");
    }
    ShellScene() : ShellScene([](engine::PrefsStore&) {}) {}
    ~ShellScene() { engine::Ads::setInstance(nullptr); }

    engine::World& world() { return h.world(); }
    const std::string& scene() { return h.world().activeScene(); }
    int interstitials() const { return engine::Ads::instance().record().interstitials; }
    // An object named `name` anywhere in the scene (inactive ones too), or null.
    engine::GameObject* named(const std::string& name) { return h.world().find(name, true); }

    bool loaded = false;
};

}  // namespace scenario
