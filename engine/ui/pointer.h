#pragma once
// Pointer events and the interfaces that receive them. A component that implements one of the
// handler interfaces (besides deriving from Component) receives that event when the pointer
// hits a raycast-target graphic on its object or below it: the event system picks the nearest
// object at or above the hit that has an active, enabled handler for that event.
//
// Order for one pointer: down (to the nearest down handler) ... drag on every move while held
// (to the drag handler found at the down) ... up (to the object that got the down) and, when the
// pointer is released over the pressed object, click (to the click handler found at the down).
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

struct PointerEvent {
    int pointerId = 0;              // the touch's finger id (kMouseTouchId for the mouse)
    Vec2 position{0.f};             // screen pixels, origin bottom-left
    Vec2 delta{0.f};                // since the previous event of this pointer
    Vec2 pressPosition{0.f};        // where the pointer went down
    Handle<GameObject> hit;         // the object whose graphic is under the pointer now
    Handle<GameObject> pressTarget; // the object that received the down (empty: none)
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEvent& e) = 0;
    // The pointer that dragged was released (after its up).
    virtual void onEndDrag(const PointerEvent& e) {}
};

}  // namespace engine
