#pragma once
// Controls: the panel of on-screen action buttons of the mission HUD (fire, reload, zoom, switch
// weapon). Each button reports held (a finger is on it) and pressed (it went down recently: a
// pulse that lasts from the pointer-down through the frame ticks of the next frame, whatever the
// finger does, so a tap shorter than a frame still counts once). The player's InputControl copies
// the flags into its own input every frame; movement and looking come from elsewhere.
//
// The buttons are the panel's child objects; their pointer-down and pointer-up are bound to the
// handlers below in the HUD template (the down handlers are spelled as the bindings name them).
// A disabled panel (the HUD hidden) clears every flag, so nothing stays held or pressed behind a
// hidden button.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class Controls : public engine::Component {
public:
    bool fireBtnPressed = false;
    bool fireBtnHeld = false;
    bool reloadBtnPressed = false;
    bool reloadBtnHeld = false;
    bool zoomBtnPressed = false;
    bool zoomBtnHeld = false;
    bool switchBtnPressed = false;
    bool switchBtnHeld = false;

    bool FireBtnPressed() const { return fireBtnPressed; }
    bool FireBtnHeld() const { return fireBtnHeld; }
    bool ReloadBtnPressed() const { return reloadBtnPressed; }
    bool ReloadBtnHeld() const { return reloadBtnHeld; }
    bool ZoomBtnPressed() const { return zoomBtnPressed; }
    bool ZoomBtnHeld() const { return zoomBtnHeld; }
    bool SwitchBtnPressed() const { return switchBtnPressed; }
    bool SwitchBtnHeld() const { return switchBtnHeld; }

    void FireBtn_OnPinterDown();
    void FireBtn_OnPointerUp();
    void ReloadBtn_OnPinterDown();
    void ReloadBtn_OnPointerUp();
    void ZoomBtn_OnPinterDown();
    void ZoomBtn_OnPointerUp();
    void SwitchBtn_OnPinterDown();
    void SwitchBtn_OnPointerUp();

    // Activates or deactivates the panel's child number btnNumber, counted from 1 in child
    // order; a number with no child does nothing.
    void EnableButton(int btnNumber, bool enable);

    // The panel made last that still exists (the scene has one), or null.
    static Controls* Current() { return current.get(); }

protected:
    void onCreate() override;
    void onDisable() override;

private:
    // Sets the button's pressed and held flags and starts its reset routine.
    void Press(bool Controls::*pressed, bool Controls::*held);
    // The reset routine of each button: one frame, then that button's pressed flag is cleared
    // (the held flag is left alone).
    engine::Routine ResetBtnCo(bool Controls::*pressed);

    static engine::Handle<Controls> current;
};

void registerControlsTypes();

}  // namespace game
