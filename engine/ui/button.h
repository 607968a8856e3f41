#pragma once
// A clickable element. A click (pointer down and up on it, while interactable and active) runs
// the handlers bound in data ("onClick", a list of HandlerBinding) and then the listeners added
// in code, each in the order added. A button needs a raycast-target graphic on its object or
// below it to be hit. The UI's focus chooses it with a click as a pointer's (selectable.h).
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/handler_binding.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    std::vector<HandlerBinding> onClickBindings;  // "onClick" in data
    Event<> onClick;                              // listeners added in code

    // Adds a listener; runs after those added before it. Returns its token for removal.
    Event<>::Token addListener(std::function<void()> fn) { return onClick.subscribe(std::move(fn)); }
    void removeListener(Event<>::Token t) { onClick.unsubscribe(t); }
    void removeAllListeners() { onClick.clear(); }

    // Runs the click now, as a pointer would (nothing when not interactable or inactive).
    void click();
    // A pointer holds it down now.
    bool isPressed() const { return pressCount_ > 0; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    bool chosenByClick() const override { return true; }

protected:
    // A press under way ends without a click (see EventSystem::cancelPresses).
    void onDisable() override;

private:
    int pressCount_ = 0;
};

}  // namespace engine
