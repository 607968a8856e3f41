#pragma once
// Pointer handlers bound in data (the defuse button's down and up, the action buttons): each
// list runs, in order, when its pointer event reaches this object.
//   { "type": "PointerBindings",
//     "pointerDown": [ { "target": "GameUI", "component": "GameUI", "method": "DefuseBtn_OnPointerDown" } ],
//     "pointerUp":   [ ... ], "click": [ ... ], "drag": [ ... ] }
// Deactivated or disabled while a pointer holds it, the element releases that press at once
// (its pointerUp list runs), so a hidden button never stays held.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/handler_binding.h"
#include "engine/ui/pointer.h"

namespace engine {

class PointerBindings : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler,
                        public DragHandler {
public:
    std::vector<HandlerBinding> pointerDown;
    std::vector<HandlerBinding> pointerUp;
    std::vector<HandlerBinding> click;
    std::vector<HandlerBinding> drag;

    void onPointerDown(const PointerEvent&) override { invokeAll(pointerDown); }
    void onPointerUp(const PointerEvent&) override { invokeAll(pointerUp); }
    void onPointerClick(const PointerEvent&) override { invokeAll(click); }
    void onDrag(const PointerEvent&) override { invokeAll(drag); }

protected:
    void onDisable() override;
};

}  // namespace engine
