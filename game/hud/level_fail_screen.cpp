/*
 * Puts the fail reason into the screen's text and turns the two buttons into requests to the level
 * loader, which does the scene change. The text handle is all the state the screen holds.
 */
#include "game/hud/level_fail_screen.h"

#include "engine/data/reflect.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/services/audio_manager.h"

namespace game {

void LevelFailScreen::SetReasonTxt(const std::string& reason) {
    // When the handle yields no text the reason is dropped quietly; an empty reason blanks
    // whatever the text showed before.
    if (engine::Text* t = reasonTxt.get()) t->text = reason;
}

void LevelFailScreen::RetryBtn_OnClick() {
    playButtonSound();
    // Without a level loader the button still clicks but nothing else happens.
    if (LevelLoader* router = LevelLoader::Instance()) router->RestartGame(false);
}

void LevelFailScreen::HomeBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToMainMenu();
}

void registerLevelFailScreenTypes() {
    engine::TypeRegistry::instance()
        .add<LevelFailScreen>("LevelFailScreen")
        .field("reasonTxt", &LevelFailScreen::reasonTxt)
        .method("SetReasonTxt", &LevelFailScreen::SetReasonTxt)
        .method("RetryBtn_OnClick", &LevelFailScreen::RetryBtn_OnClick)
        .method("HomeBtn_OnClick", &LevelFailScreen::HomeBtn_OnClick);
}

}  // namespace game
