#pragma once
// A value in [minValue, maxValue] set by dragging along the element (left to right) or in code.
// Every change of min, max, whole-numbers or value clamps the value to the range it has at that
// moment (rounded when wholeNumbers); every change of the value, also by clamping, raises
// onValueChanged with the new value: first the handlers bound in data ("onValueChanged", a list
// of HandlerBinding taking the value), then the listeners added in code. Values read from data
// before creation are taken as authored and clamped once, silently, at creation.
// fillRect and handleRect (optional) are laid out to show the value. Focused (focus.h), Left and
// Right step the value by keyStep (0: a twentieth of the range, at least 1 for whole numbers).
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/handler_binding.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Slider : public Selectable, public PointerDownHandler, public DragHandler, public UiLayoutItem {
public:
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    float keyStep = 0;
    std::vector<HandlerBinding> onValueChangedBindings;  // "onValueChanged" in data
    Event<float> onValueChanged;                         // listeners added in code

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    bool wholeNumbers() const { return whole_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setValue(float v);
    void setWholeNumbers(bool on);
    // 0..1 position of the value in the range (0 when min == max).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Places fillRect/handleRect anchors for the value (called by the UI layout pass).
    void updateVisuals();

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    bool chosenByClick() const override { return false; }
    bool stepBy(int direction) override;

    void layoutInputs(std::vector<float>& out) const override;
    void place() override { updateVisuals(); }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    void apply(float v, bool notify);
    void setFromPointer(const PointerEvent& e);
    float min_ = 0.f;
    float max_ = 1.f;
    float value_ = 0.f;
    bool whole_ = false;
    bool live_ = false;  // created: changes clamp and notify
};

}  // namespace engine
