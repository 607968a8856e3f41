#pragma once
// LoadingScreenManager: puts up the full-screen loading screen. A survivor of the first scene;
// a later copy destroys its object.
//
// ShowLoadingScreen puts one up in the current scene and forgets it: it goes with that scene when
// the next one replaces it (the scene router's switch). ShowLoadingScreenFor keeps it in
// `loadingScreen` and hides it after `duration` seconds of scaled time, from a routine on this
// survivor, so the hide outlives a scene switch and skips a screen that went with its scene.
//
// Scaled time stops at time scale 0, so a loading screen would stay up for good if the game were
// paused under it. Nothing pauses while one is up: it covers the screen and takes every pointer
// (the HUD's pause button cannot be reached), and the pause keys and a lost window focus wait
// until it is gone (IsLoadingScreenUp).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Template;
}

namespace game {

class LoadingScreenManager : public engine::Component {
public:
    static LoadingScreenManager* Instance() { return instance.get(); }

    std::shared_ptr<engine::Template> loadingScreenPrefab;  // the loading screen to show
    engine::Handle<engine::GameObject> loadingScreen;       // the one ShowLoadingScreenFor shows, until hidden

    void ShowLoadingScreen();
    void ShowLoadingScreenFor(float duration);
    // A loading screen that this manager put up is still there and active.
    bool IsLoadingScreenUp() const;

protected:
    void onCreate() override;

private:
    friend void registerLoadingScreenManagerTypes();
    engine::GameObject* Instantiate();
    // Hides the screen it was started for (a second ShowLoadingScreenFor before the first one's
    // time is up gets its own full time and leaves no screen behind).
    engine::Routine HideLoadingScreenCo(engine::Handle<engine::GameObject> screen, float delay);
    engine::Handle<LoadingScreenManager> RegisteredInstance() const { return instance; }

    std::vector<engine::Handle<engine::GameObject>> shown_;  // every screen put up, until gone
    static engine::Handle<LoadingScreenManager> instance;
};

void registerLoadingScreenManagerTypes();

}  // namespace game
