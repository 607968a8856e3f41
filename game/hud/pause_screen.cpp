/*
 * Shows and hides the pause overlay together with stopping and starting the game clock. The
 * screen's own active state is the record of being paused, so Pause and ResumeBtn_OnClick change
 * the clock and the visibility as a pair. Restart and Home hand over to the level loader and leave
 * both as they are.
 */
#include "game/hud/pause_screen.h"

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/app/level_loader.h"
#include "game/services/audio_manager.h"

namespace game {

engine::Handle<PauseScreen> PauseScreen::current;

// A screen made later replaces this one as the current screen.
void PauseScreen::onCreate() { current = this; }

void PauseScreen::SetVisibility(bool visible) { gameObject().setActive(visible); }

void PauseScreen::Pause(bool click) {
    if (click) playButtonSound();
    world().clock().timeScale = 0;
    SetVisibility(true);
}

// Asks for the state in the hierarchy, so a screen under an inactive parent counts as hidden even
// if its own object is active.
bool PauseScreen::IsShown() const { return gameObject().activeInHierarchy(); }

void PauseScreen::ResumeBtn_OnClick() {
    playButtonSound();
    // Goes to a fixed 1, not to the value the clock had before the pause.
    world().clock().timeScale = 1;
    SetVisibility(false);
}

void PauseScreen::RestartBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->RestartGame(false);
}

void PauseScreen::HomeBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToMainMenu();
}

void registerPauseScreenTypes() {
    engine::TypeRegistry::instance()
        .add<PauseScreen>("PauseScreen")
        .property("IsShown", &PauseScreen::IsShown, nullptr)
        .method("SetVisibility", &PauseScreen::SetVisibility)
        .method("Pause", &PauseScreen::Pause)
        .method("ResumeBtn_OnClick", &PauseScreen::ResumeBtn_OnClick)
        .method("RestartBtn_OnClick", &PauseScreen::RestartBtn_OnClick)
        .method("HomeBtn_OnClick", &PauseScreen::HomeBtn_OnClick);
}

}  // namespace game
