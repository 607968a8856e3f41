#pragma once
// Rectangle layout of a UI element, beside its Transform. Positions and sizes are in canvas
// units (reference-resolution pixels); the computed screen rectangle is in screen pixels with
// the origin at the bottom-left, like touch positions.
//
// The rectangle is placed inside the parent's rectangle (the whole screen for the object that
// carries the Canvas): anchorMin/anchorMax select a sub-rectangle of the parent in fractions
// (equal anchors: a point); sizeDelta is added to the anchored span; the pivot (fractions of
// the own rectangle) sits at the anchor reference point plus anchoredPosition. The transform's
// local scale scales the rectangle about the pivot (x and y only).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/data/reflect.h"

namespace engine {

class Canvas;

// Axis-aligned rectangle: bottom-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    // Edges count as inside.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f, 0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // The rectangle in screen pixels, computed now from the parents and the canvas scale.
    Rect screenRect() const;
    // The rectangle in canvas units relative to its own pivot (x, y are the offsets of the
    // bottom-left corner from the pivot), like a local rectangle.
    Rect localRect() const;
    // Screen pixels to canvas units relative to the pivot. False without a canvas.
    bool screenPointToLocal(Vec2 screen, Vec2& local) const;
    // The nearest Canvas at or above this object (null when the element is outside one).
    Canvas* canvas() const;
    // Pixels per canvas unit of the canvas (1 without a canvas).
    float scaleFactor() const;
};

// Read-only in data and the console: [x, y, width, height] in screen pixels.
template <>
struct Codec<Rect> {
    static bool read(const Json& j, Rect& out, FieldContext& c);
    static void write(const Rect& v, Json& j);
};

}  // namespace engine
