#pragma once
// LevelLoader: the one place that switches scenes. Every button that leaves a screen for another
// scene calls it. A survivor of the first scene ("MainMenu"); a later copy destroys its object.
//
// Starting or restarting a mission may first request an interstitial advert (the switch does not
// wait for it) and always puts up the loading screen, which covers the old scene until the
// switch. The menu and the shop are reached at once, with neither. A switch happens at the end of
// the frame in which it is asked for; the time scale is left for the next scene to set.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class LevelLoader : public engine::Component {
public:
    static LevelLoader* Instance() { return instance.get(); }

    static constexpr std::string_view kMainMenu = "MainMenu";
    static constexpr std::string_view kWeaponSelection = "WeaponSelection";
    static constexpr std::string_view kTownScene = "Town Scene";

    // "Town Scene": from the main menu with showAd true, from a clear screen with false.
    void StartGame(bool showAd);
    // The scene that is active now again (retry, restart), the mission number unchanged.
    void RestartGame(bool showAd);
    void GoToMainMenu();
    void GoToWeaponSelection();

protected:
    void onCreate() override;

private:
    friend void registerLevelLoaderTypes();
    void LoadLevelDirect(const std::string& sceneName, bool showAd);
    void ShowAd();
    engine::Handle<LevelLoader> RegisteredInstance() const { return instance; }

    static engine::Handle<LevelLoader> instance;
};

void registerLevelLoaderTypes();

}  // namespace game
