/*
 * Creates loading screens from a template and follows them through handles. Both show methods go
 * through Instantiate, which records the screen in shown_; the timed one also starts a routine
 * that destroys the screen after a delay. IsLoadingScreenUp reads shown_ and so covers both kinds,
 * while loadingScreen holds only the latest timed one.
 */
#include "game/app/loading_screen_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "game/app/singleton.h"

namespace game {

engine::Handle<LoadingScreenManager> LoadingScreenManager::instance;

void LoadingScreenManager::onCreate() { claimInstance(*this, instance); }

engine::GameObject* LoadingScreenManager::Instantiate() {
    if (!loadingScreenPrefab) {
        engine::Log::warning("LoadingScreenManager on '" + engine::World::pathOf(gameObject()) +
                             "': loadingScreenPrefab is not set; no loading screen");
        return nullptr;
    }
    // A root of the current scene, not a child of this survivor: it goes with the scene.
    engine::GameObject& screen = engine::instantiate(*loadingScreenPrefab);
    // Handles whose screen is gone test false and are dropped at each new show, so the list does
    // not grow with every scene switch.
    std::erase_if(shown_, [](const engine::Handle<engine::GameObject>& h) { return !h; });
    shown_.emplace_back(&screen);
    return &screen;
}

void LoadingScreenManager::ShowLoadingScreen() { Instantiate(); }

void LoadingScreenManager::ShowLoadingScreenFor(float duration) {
    engine::GameObject* screen = Instantiate();
    if (!screen) return;
    loadingScreen = screen;
    // A wait that never ends (a NaN from the console) would leave the screen up for good.
    startRoutine(HideLoadingScreenCo(loadingScreen, std::isfinite(duration) ? duration : 0.f));
}

// The handle is taken by value, so the routine still knows its own screen after the wait even if
// loadingScreen has moved on to a newer one.
engine::Routine LoadingScreenManager::HideLoadingScreenCo(engine::Handle<engine::GameObject> screen, float delay) {
    co_await engine::waitSeconds(delay);
    if (engine::GameObject* go = screen.get()) world().destroy(*go);
    // If screen B replaced A in the field during A's wait, A's routine destroys A and leaves the
    // field on B.
    if (loadingScreen == screen) loadingScreen.reset();
}

bool LoadingScreenManager::IsLoadingScreenUp() const {
    // A live handle is not enough: an inactive screen, or one already waiting for destruction,
    // does not count as up.
    return std::any_of(shown_.begin(), shown_.end(), [](const engine::Handle<engine::GameObject>& h) {
        engine::GameObject* go = h.get();
        return go && go->activeInHierarchy() && !go->isWaitingForDestroy();
    });
}

void registerLoadingScreenManagerTypes() {
    engine::TypeRegistry::instance()
        .add<LoadingScreenManager>("LoadingScreenManager")
        .property("instance", &LoadingScreenManager::RegisteredInstance, nullptr)
        .field("loadingScreenPrefab", &LoadingScreenManager::loadingScreenPrefab)
        .state("loadingScreen", &LoadingScreenManager::loadingScreen)
        .property("IsLoadingScreenUp", &LoadingScreenManager::IsLoadingScreenUp, nullptr)
        .method("ShowLoadingScreen", &LoadingScreenManager::ShowLoadingScreen)
        .method("ShowLoadingScreenFor", &LoadingScreenManager::ShowLoadingScreenFor);
}

}  // namespace game
