/*
 * Turns the pointer events of the HUD's action buttons into flags that the input code can poll. A
 * pointer-down goes through Press, which sets both flags of its button and starts a routine that
 * drops the pressed flag a frame later. A pointer-up clears only the held flag, so a quick tap
 * still leaves its pulse behind. Disabling the panel clears all eight flags at once.
 */
#include "game/player/controls.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/reflect.h"

namespace game {

engine::Handle<Controls> Controls::current;

// The newest panel replaces an earlier one here.
void Controls::onCreate() { current = this; }

void Controls::onDisable() {
    // Its reset routines stop with it: a pressed flag would otherwise stay set for good.
    for (bool Controls::*f : {&Controls::fireBtnPressed, &Controls::fireBtnHeld, &Controls::reloadBtnPressed,
                              &Controls::reloadBtnHeld, &Controls::zoomBtnPressed, &Controls::zoomBtnHeld,
                              &Controls::switchBtnPressed, &Controls::switchBtnHeld})
        this->*f = false;
}

// Member pointers let one body serve all four buttons. Pass both flags of the same button, since
// only the pressed one is handed to the reset routine.
void Controls::Press(bool Controls::*pressed, bool Controls::*held) {
    this->*pressed = true;
    this->*held = true;
    startRoutine(ResetBtnCo(pressed));
}

engine::Routine Controls::ResetBtnCo(bool Controls::*pressed) {
    co_await engine::nextFrame();
    this->*pressed = false;
}

void Controls::FireBtn_OnPinterDown() { Press(&Controls::fireBtnPressed, &Controls::fireBtnHeld); }
void Controls::FireBtn_OnPointerUp() { fireBtnHeld = false; }
void Controls::ReloadBtn_OnPinterDown() { Press(&Controls::reloadBtnPressed, &Controls::reloadBtnHeld); }
void Controls::ReloadBtn_OnPointerUp() { reloadBtnHeld = false; }
void Controls::ZoomBtn_OnPinterDown() { Press(&Controls::zoomBtnPressed, &Controls::zoomBtnHeld); }
void Controls::ZoomBtn_OnPointerUp() { zoomBtnHeld = false; }
void Controls::SwitchBtn_OnPinterDown() { Press(&Controls::switchBtnPressed, &Controls::switchBtnHeld); }
void Controls::SwitchBtn_OnPointerUp() { switchBtnHeld = false; }

void Controls::EnableButton(int btnNumber, bool enable) {
    const auto& kids = transform().children();
    // Zero must be turned away before the subtraction below, where it would become a huge index.
    // Number 3 picks kids[2].
    if (btnNumber < 1 || size_t(btnNumber) > kids.size()) return;
    kids[size_t(btnNumber - 1)]->gameObject().setActive(enable);
}

void registerControlsTypes() {
    using C = Controls;
    // The handler names are what the HUD template's bindings refer to, so renaming one here breaks
    // its button.
    engine::TypeRegistry::instance()
        .add<Controls>("Controls")
        .state("fireBtnPressed", &C::fireBtnPressed)
        .state("fireBtnHeld", &C::fireBtnHeld)
        .state("reloadBtnPressed", &C::reloadBtnPressed)
        .state("reloadBtnHeld", &C::reloadBtnHeld)
        .state("zoomBtnPressed", &C::zoomBtnPressed)
        .state("zoomBtnHeld", &C::zoomBtnHeld)
        .state("switchBtnPressed", &C::switchBtnPressed)
        .state("switchBtnHeld", &C::switchBtnHeld)
        .method("FireBtn_OnPinterDown", &C::FireBtn_OnPinterDown)
        .method("FireBtn_OnPointerUp", &C::FireBtn_OnPointerUp)
        .method("ReloadBtn_OnPinterDown", &C::ReloadBtn_OnPinterDown)
        .method("ReloadBtn_OnPointerUp", &C::ReloadBtn_OnPointerUp)
        .method("ZoomBtn_OnPinterDown", &C::ZoomBtn_OnPinterDown)
        .method("ZoomBtn_OnPointerUp", &C::ZoomBtn_OnPointerUp)
        .method("SwitchBtn_OnPinterDown", &C::SwitchBtn_OnPinterDown)
        .method("SwitchBtn_OnPointerUp", &C::SwitchBtn_OnPointerUp)
        .method("EnableButton", &C::EnableButton);
}

}  // namespace game
