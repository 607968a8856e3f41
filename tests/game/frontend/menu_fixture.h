#pragma once
// The game started at its main menu, headless (see tests/scenario/shell_scene.h), with the
// gestures the front-end tests make: a finger tapping an element through the event system, a key
// pressed and let go, and the dialogs and panels found by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/platform/open_address.h"
#include "engine/platform/share.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/app/popup_handler.h"
#include "game/services/audio_manager.h"
#include "tests/scenario/shell_scene.h"

namespace frontend_test {

class Menu {
public:
    template <class F>
    explicit Menu(F prefs) : s(prefs) {
        resetKits();
    }
    Menu() : Menu([](engine::PrefsStore&) {}) {}

    // What the platform was asked to open and share in this test.
    static const std::vector<std::string>& opened() { return engine::AddressOpener::instance().opened(); }
    static const std::vector<engine::SharedIntent>& shared() { return engine::ShareBridge::instance().shared(); }
    static const engine::AdsRecord& ads() { return engine::Ads::instance().record(); }

    // A finger taps the centre of the element at `path` (from a root). False when the tap landed
    // on something else (a panel in front) or the element is not there.
    bool tap(const std::string& path) {
        engine::GameObject* go = s.h.find(path);
        if (!go || !go->activeInHierarchy()) return false;
        engine::layoutUi(s.world());
        const engine::Vec2 at = go->component<engine::RectTransform>()->screenRect().center();
        auto& es = s.world().system<engine::EventSystem>();
        engine::GameObject* hit = es.pointerDown(5, at);
        es.pointerUp(5, at);
        for (engine::GameObject* g = hit; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
            if (g == go) return true;
        return false;
    }
    void press(const char* key) {
        s.input().queueKey(key, true);
        s.h.step(1);
        s.input().queueKey(key, false);
        s.h.step(1);
    }
    // The dialog or panel of that name that is on screen, or null.
    engine::GameObject* shown(const std::string& name) {
        engine::GameObject* go = s.world().find(name);
        return go && !go->isWaitingForDestroy() ? go : nullptr;
    }
    game::PopupHandler* dialog(const std::string& name) {
        engine::GameObject* go = shown(name);
        return go ? go->component<game::PopupHandler>() : nullptr;
    }
    bool clickSounding() { return game::AudioManager::Instance()->soundsSource->isPlaying(); }
    void silenceClick() { game::AudioManager::Instance()->soundsSource->stop(); }

    scenario::ShellScene s;

private:
    static void resetKits() {
        engine::AddressOpener::setInstance(nullptr);
        engine::ShareBridge::setInstance(nullptr);
    }
};

}  // namespace frontend_test
