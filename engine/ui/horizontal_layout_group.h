#pragma once
// Lays out its active children (those with a RectTransform) left to right inside its own
// rectangle: padding inside the edges, `spacing` between children, each child at its own width
// (sizeDelta.x; with childForceExpandWidth all children get an equal share of the inner width)
// and, vertically, placed by childAlignment (its horizontal part places the row when the row
// is narrower than the rectangle). Children get their anchors set to the upper-left corner; the
// UI layout pass runs it before hit testing and before drawing.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/data/reflect.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/ui_layout.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalLayoutGroup : public Component, public UiLayoutItem {
public:
    float spacing = 0.f;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childForceExpandWidth = false;
    bool childControlHeight = false;  // children take the full inner height

    // Positions the children now.
    void layout();

    void layoutInputs(std::vector<float>& out) const override;
    void place() override { layout(); }

protected:
    void onEnable() override;
    void onDisable() override;
};

// In data: {"left": 4, "right": 4, "top": 2, "bottom": 2} (missing sides are 0).
template <>
struct Codec<RectOffset> {
    static bool read(const Json& j, RectOffset& out, FieldContext& c);
    static void write(const RectOffset& v, Json& j);
};

}  // namespace engine
