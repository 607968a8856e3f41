/*
 * Turns pointer presses and drags on the background image into a deflection vector and moves the
 * knob to match. A press takes the same path as a drag, which claims the stick for that pointer;
 * lifting it or disabling the component resets the state through Release.
 */
#include "game/player/joystick.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

engine::Handle<Joystick> Joystick::current;

void Joystick::onCreate() { current = this; }

void Joystick::onDisable() { Release(); }

void Joystick::onPointerDown(const engine::PointerEvent& e) { onDrag(e); }

void Joystick::onDrag(const engine::PointerEvent& e) {
    if (held_ && e.pointerId != pointerId) return;  // another finger holds it
    engine::Image* bg = bgImg.get();
    engine::RectTransform* rt = bg ? bg->rectTransform() : nullptr;
    if (!rt) return;
    engine::Vec2 p;
    // A failed conversion keeps the last deflection.
    if (!rt->screenPointToLocal(e.position, p)) return;
    const engine::Rect r = rt->localRect();
    if (r.width <= 0 || r.height <= 0) return;
    // Dividing by half the size maps the edges to 1 for a centred pivot: on a width of 200, x = 50
    // gives 0.5.
    engine::Vec2 v{2 * p.x / r.width, 2 * p.y / r.height};
    if (glm::length(v) > 1) v = glm::normalize(v);
    inputVector = v;
    pointerId = e.pointerId;
    held_ = true;
    PlaceKnob();
}

void Joystick::onPointerUp(const engine::PointerEvent& e) {
    if (held_ && e.pointerId == pointerId) Release();
}

void Joystick::Release() {
    inputVector = engine::Vec2(0.f);
    pointerId = -1;
    held_ = false;
    PlaceKnob();
}

void Joystick::PlaceKnob() {
    engine::Image* knob = knobImg.get();
    engine::RectTransform* krt = knob ? knob->rectTransform() : nullptr;
    engine::Image* bg = bgImg.get();
    engine::RectTransform* rt = bg ? bg->rectTransform() : nullptr;
    if (!krt || !rt) return;
    const engine::Rect r = rt->localRect();
    // Full deflection along x on a width of 200 moves the knob 80 from its anchor.
    krt->anchoredPosition = {inputVector.x * r.width / 2.5f, inputVector.y * r.height / 2.5f};
}

void registerJoystickTypes() {
    engine::TypeRegistry::instance()
        .add<Joystick>("Joystick")
        .field("bgImg", &Joystick::bgImg)
        .field("knobImg", &Joystick::knobImg)
        .state("inputVector", &Joystick::inputVector)
        .state("pointerId", &Joystick::pointerId);
}

}  // namespace game
