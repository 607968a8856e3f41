#include "engine/ui/button.h"

#include "engine/core/game_object.h"

namespace engine {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    invokeAll(onClickBindings);
    onClick.raise();
}

void Button::onPointerDown(const PointerEvent&) {
    if (interactable) ++pressCount_;
}

void Button::onPointerUp(const PointerEvent&) {
    if (pressCount_ > 0) --pressCount_;
}

void Button::onPointerClick(const PointerEvent&) { click(); }

}  // namespace engine
