/*
 * Turns requests to change scene into World::loadScene calls. StartGame and RestartGame differ
 * only in the scene name they pass to LoadLevelDirect, which adds the optional advert and the
 * loading screen; the two menu methods call the world directly. Other code reaches the live
 * component through a static handle that onCreate claims.
 */
#include "game/app/level_loader.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/platform/ads.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/singleton.h"

namespace game {

engine::Handle<LevelLoader> LevelLoader::instance;

void LevelLoader::onCreate() { claimInstance(*this, instance); }

void LevelLoader::StartGame(bool showAd) { LoadLevelDirect(std::string(kTownScene), showAd); }

void LevelLoader::RestartGame(bool showAd) { LoadLevelDirect(world().activeScene(), showAd); }

void LevelLoader::GoToMainMenu() { world().loadScene(std::string(kMainMenu)); }

void LevelLoader::GoToWeaponSelection() { world().loadScene(std::string(kWeaponSelection)); }

void LevelLoader::LoadLevelDirect(const std::string& sceneName, bool showAd) {
    if (showAd) ShowAd();
    // The screen goes up before the switch is requested, while the old scene is still active.
    // Without a manager only the screen is lost: the scene still changes.
    if (LoadingScreenManager* loading = LoadingScreenManager::Instance()) loading->ShowLoadingScreen();
    else engine::Log::warning("LevelLoader: no LoadingScreenManager; switching to '" + sceneName + "' without a loading screen");
    world().loadScene(sceneName);
}

void LevelLoader::ShowAd() { engine::Ads::instance().showInterstitial(); }

void registerLevelLoaderTypes() {
    engine::TypeRegistry::instance()
        .add<LevelLoader>("LevelLoader")
        .property("instance", &LevelLoader::RegisteredInstance, nullptr)
        .method("StartGame", &LevelLoader::StartGame)
        .method("RestartGame", &LevelLoader::RestartGame)
        .method("GoToMainMenu", &LevelLoader::GoToMainMenu)
        .method("GoToWeaponSelection", &LevelLoader::GoToWeaponSelection);
}

}  // namespace game
