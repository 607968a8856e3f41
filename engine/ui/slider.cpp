/*
 * Keeps a number within a range and feeds pointer positions and key steps into it. Once the slider
 * is created, value and range changes go through apply, which clamps, rounds and notifies; before
 * that the setters only store. The fill and handle are not moved at the change itself: the layout
 * pass compares layoutInputs and then calls place.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace engine {

void Slider::onCreate() {
    // Authored values are clamped once, without notifying anyone.
    apply(value_, false);
    // Set after the first apply, so setters called earlier neither clamp nor notify.
    live_ = true;
}

void Slider::setMinValue(float v) {
    if (v == min_) return;
    min_ = v;
    // Passing the current value through again pulls it into the new range: raising the minimum
    // from 0 to 3 with the value at 1 makes it 3 and notifies once.
    if (live_) apply(value_, true);
}

void Slider::setMaxValue(float v) {
    if (v == max_) return;
    max_ = v;
    if (live_) apply(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    if (on == whole_) return;
    whole_ = on;
    if (live_) apply(value_, true);
}

void Slider::setValue(float v) {
    if (live_) apply(v, true);
    else value_ = v;
}

float Slider::normalizedValue() const {
    // Equal bounds would otherwise divide by zero.
    if (max_ == min_) return 0.f;
    return math::clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * math::clamp01(t)); }

void Slider::apply(float v, bool notify) {
    // The minimum wins when the range is inverted (min above max), as the settings panel
    // relies on when it raises the minimum before the maximum.
    if (std::isnan(v)) v = min_;
    if (v < min_) v = min_;
    else if (v > max_) v = max_;
    if (whole_) v = std::round(v);
    if (v == value_) return;
    // Stored before the handlers run, so they read the new value, and a handler that sets the same
    // value again stops at the equality test above instead of recursing.
    value_ = v;
    if (!notify) return;
    invokeAll(onValueChangedBindings, v);
    onValueChanged.raise(v);
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin.x = 0.f;
        f->anchorMax.x = t;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin.x = t;
        h->anchorMax.x = t;
    }
}

void Slider::layoutInputs(std::vector<float>& out) const {
    out.push_back(normalizedValue());
    for (const Handle<RectTransform>& h : {fillRect, handleRect}) {
        const RectTransform* r = h.get();
        // The index makes a retargeted handle count as a change, and -1 stands for no target. The
        // anchors are included so that an edit made elsewhere is noticed and overwritten by the
        // next placement.
        out.push_back(r ? float(r->id().index) : -1.f);
        if (r) out.insert(out.end(), {r->anchorMin.x, r->anchorMax.x});
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    world().system<EventSystem>().addLayoutItem(*this);
}
void Slider::onDisable() {
    Selectable::onDisable();
    if (auto* es = world().findSystem<EventSystem>()) es->removeLayoutItem(*this);
}

bool Slider::stepBy(int direction) {
    if (!interactable) return false;
    float step = keyStep > 0 && std::isfinite(keyStep) ? keyStep : (max_ - min_) / 20;
    // A range of 0 to 10 gives 0.5, raised to 1 for whole numbers; 0 to 100 gives 5. The caller
    // gets true even at the end of the range, so the focus does not move on.
    if (whole_) step = std::max(1.f, std::round(step));
    setValue(value_ + step * float(direction));
    return true;
}

void Slider::setFromPointer(const PointerEvent& e) {
    if (!interactable) return;
    RectTransform* rt = component<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    if (r.width <= 0) return;
    // With the left edge at 200 and a width of 400, a pointer at 300 gives 0.25. Drags past either
    // edge are clamped to that end.
    setNormalizedValue((e.position.x - r.x) / r.width);
}

void Slider::onPointerDown(const PointerEvent& e) {
    setFromPointer(e);
    if (interactable) pointerChose();
}
void Slider::onDrag(const PointerEvent& e) { setFromPointer(e); }

}  // namespace engine
