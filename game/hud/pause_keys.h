#pragma once
// PauseKeys: pausing a mission without the HUD's button, as players expect on a desktop and a
// phone. Escape (the desktop's key for a phone's back key) opens the mission's pause screen and
// Escape again resumes through it (with the click, as the buttons do); a window that loses the
// focus, or an app sent to the background, pauses a running mission and never resumes one.
// A survivor of the first scene; it acts only where a pause screen exists (the mission).
//
// "Running" means the game clock runs, the pause screen is hidden, and neither a dialog nor the
// loading screen is up: a dialog answers Escape itself, and nothing pauses under a loading screen
// (it would never hide, and would cover the pause screen). A focus lost under the loading screen
// pauses once the loading screen is gone, if the focus has not come back by then.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class World;
}

namespace game {

// The mission can be paused now (see above): the pause keys and the HUD's pause button ask it,
// so neither pauses under a dialog, the loading screen, a result screen or a pause already on.
bool MissionCanPause(const engine::World& w);

class InputBindings;

class PauseKeys : public engine::Component {
public:
    // The mission can be paused now (see above).
    bool CanPause() const;

protected:
    void onCreate() override;
    void onTick() override;

private:
    std::shared_ptr<InputBindings> keys_;
    static engine::Handle<PauseKeys> instance;
};

void registerPauseKeysTypes();

}  // namespace game
