/*
 * Counts the pointers holding a button down and runs its click handlers, ignoring presses and
 * clicks while it is not interactable.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    invokeAll(onClickBindings);
    onClick.raise();
}

void Button::onPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    ++pressCount_;
    if (e.pointerId != kFocusPointerId) pointerChose();
}

void Button::onPointerUp(const PointerEvent&) {
    // A press ignored while not interactable still gets its release here.
    if (pressCount_ > 0) --pressCount_;
}

void Button::onPointerClick(const PointerEvent&) { click(); }

void Button::onDisable() {
    Selectable::onDisable();
    // Cancelling can call back into onPointerUp, so the count is zeroed afterwards.
    if (EventSystem* es = world().findSystem<EventSystem>()) es->cancelPresses(gameObject());
    pressCount_ = 0;
}

}  // namespace engine
