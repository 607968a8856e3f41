#pragma once
// Joystick: the on-screen movement stick, on the stick's background image in the mission HUD.
// A finger that goes down on the background drags the stick: its position inside the
// background's rectangle, relative to the pivot, gives the deflection `inputVector` (each axis
// -1 to 1 at the rectangle's edges, the whole vector no longer than 1), and the knob follows it,
// at most 0.4 of the background's size from the centre. Lifting the finger centres it.
//
// The stick belongs to one finger at a time: while one holds it, other fingers on it are ignored
// (a second finger lifting must not let go of the first one's stick). `pointerId` is the holding
// finger's identifier, or -1; InputControl skips that finger for looking. (A desktop's free
// mouse is a pointer whose identifier is -1 too: Held tells whether anything holds the stick.)
// A stick that is disabled (hidden) while held lets go at once, so the player stops walking.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer.h"

namespace engine {
class Image;
}

namespace game {

class Joystick : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::DragHandler,
                 public engine::PointerUpHandler {
public:
    engine::Handle<engine::Image> bgImg;    // the stick's area
    engine::Handle<engine::Image> knobImg;  // drawn inside it, anchored at its centre
    engine::Vec2 inputVector{0.f};          // deflection, length at most 1
    int pointerId = -1;                     // the finger that holds it, -1 when released

    engine::Vec2 Input() const { return inputVector; }
    int PointerId() const { return pointerId; }
    bool Held() const { return held_; }

    // The stick made last that still exists (the scene has one), or null.
    static Joystick* Current() { return current.get(); }

    void onPointerDown(const engine::PointerEvent& e) override;  // as a drag
    void onDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

protected:
    void onCreate() override;
    void onDisable() override;

private:
    void Release();
    void PlaceKnob();

    bool held_ = false;

    static engine::Handle<Joystick> current;
};

void registerJoystickTypes();

}  // namespace game
