/*
 * Each press plays the click and asks the LevelLoader instance of that moment for the next scene;
 * with no instance only the sound is heard.
 */
#include "game/frontend/route_buttons.h"

#include "engine/data/reflect.h"
#include "game/app/level_loader.h"
#include "game/services/audio_manager.h"

namespace game {

void RouteButtons::PlayBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->StartGame(true);
}

void RouteButtons::WeaponsBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToWeaponSelection();
}

void RouteButtons::HomeBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToMainMenu();
}

// Buttons bound in data find their handlers by these strings, so a renamed one must change there
// too.
void registerRouteButtonsTypes() {
    engine::TypeRegistry::instance()
        .add<RouteButtons>("RouteButtons")
        .method("PlayBtn_OnClick", &RouteButtons::PlayBtn_OnClick)
        .method("WeaponsBtn_OnClick", &RouteButtons::WeaponsBtn_OnClick)
        .method("HomeBtn_OnClick", &RouteButtons::HomeBtn_OnClick);
}

}  // namespace game
