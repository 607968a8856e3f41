#pragma once
// What the UI's focus (focus.h) rests on: the base of buttons and sliders. A selectable can take
// the focus while it is interactable, active and enabled, under canvases that navigate
// (Canvas::focusNavigation), and is itself the element a pointer reaches at its centre — the
// pointer's own test, so a dialog over a screen leaves only the dialog's selectables to focus.
//
// Fields in data (all optional):
//   "interactable"                              false: neither pointers nor the focus choose it
//   "navUp", "navDown", "navLeft", "navRight"   the selectable the focus moves to in that
//                                               direction (an object path; the object must carry
//                                               a selectable). Unset, or not focusable now: the
//                                               nearest selectable that way on the screen.
//   "focusFirst"                                the focus starts here when its screen shows
//                                               (else at the top-left-most selectable)
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;
    Handle<Selectable> navUp, navDown, navLeft, navRight;
    bool focusFirst = false;

    // The focus is on it now (whether or not the ring shows).
    bool isFocused() const;
    // Chosen while focused (Enter, a pad's A): true when choosing clicks it as a finger would,
    // through the event system (a button); false when choosing does nothing (a slider).
    virtual bool chosenByClick() const = 0;
    // Left (-1) or right (+1) while focused: true when it took the step (a slider moves its
    // value); false lets the focus move on.
    virtual bool stepBy(int direction) { return false; }

protected:
    // Registered with the focus while enabled on an active object. Subclasses that override
    // these call them.
    void onEnable() override;
    void onDisable() override;
    // A pointer went down on it: the focus moves here (unseen until keys or a pad are used).
    void pointerChose();
};

}  // namespace engine
