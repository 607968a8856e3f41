#pragma once
// PauseScreen: the overlay that interrupts a mission, on the root of its template. The HUD makes
// it at the mission's start, hidden, and its pause button (or the pause keys) shows it with the
// game clock stopped. Only Resume starts the clock again; Restart and Home leave the time scale
// for the next scene to set. Every button plays the click first.
//
// The latest pause screen made is reachable through Current(), so the pause keys find the
// mission's screen without searching the scene.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class PauseScreen : public engine::Component {
public:
    static PauseScreen* Current() { return current.get(); }

    void SetVisibility(bool visible);  // activates or deactivates the screen's own object
    // What the HUD's pause button and the pause keys do: the click (unless `click` is false, as
    // for a lost focus), the game clock stopped, the screen shown.
    void Pause(bool click = true);
    bool IsShown() const;

    void ResumeBtn_OnClick();   // time scale 1, hidden
    void RestartBtn_OnClick();  // the same mission again, no advert
    void HomeBtn_OnClick();     // the main menu

protected:
    void onCreate() override;

private:
    static engine::Handle<PauseScreen> current;
};

void registerPauseScreenTypes();

}  // namespace game
