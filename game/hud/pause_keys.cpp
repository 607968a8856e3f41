/*
 * Turns the Back key and loss of window focus into pausing and resuming, and holds the test for
 * whether a mission may pause, which the HUD's pause button shares.
 */
#include "game/hud/pause_keys.h"

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/popup_handler.h"
#include "game/app/singleton.h"
#include "game/hud/pause_screen.h"
#include "game/rules/input_bindings.h"

namespace game {

engine::Handle<PauseKeys> PauseKeys::instance;

void PauseKeys::onCreate() {
    // Bindings are loaded only when the claim on the shared instance succeeds; with none, onTick
    // skips the Back key.
    if (claimInstance(*this, instance)) keys_ = InputBindings::Load();
}

namespace {
bool dialogUp(const engine::World& w) { return w.findComponent<PopupHandler>() != nullptr; }
bool loadingScreenUp() {
    LoadingScreenManager* loading = LoadingScreenManager::Instance();
    return loading && loading->IsLoadingScreenUp();
}
}  // namespace

bool MissionCanPause(const engine::World& w) {
    PauseScreen* screen = PauseScreen::Current();
    // A stopped clock means something else already holds the game, so pausing is refused.
    return screen && !screen->IsShown() && w.clock().timeScale > 0 && !loadingScreenUp() && !dialogUp(w);
}

bool PauseKeys::CanPause() const { return MissionCanPause(world()); }

void PauseKeys::onTick() {
    PauseScreen* screen = PauseScreen::Current();
    if (!screen) return;
    const engine::Input& in = world().system<engine::Input>();
    if (keys_ && keys_->Down(Action::Back, in)) {
        if (screen->IsShown()) {
            // An open dialog keeps Back from resuming the game beneath it.
            if (!dialogUp(world())) screen->ResumeBtn_OnClick();
        } else if (CanPause()) {
            screen->Pause(true);
        }
    } else if ((!in.focused() || in.focusLost()) && CanPause()) {
        screen->Pause(false);
    }
}

void registerPauseKeysTypes() {
    engine::TypeRegistry::instance().add<PauseKeys>("PauseKeys").property("CanPause", &PauseKeys::CanPause, nullptr);
}

}  // namespace game
