/*
 * Turns anchors, pivots and offsets into pixel rectangles and converts pixels back to canvas
 * units. Each request is computed afresh: an element asks its parent for a rectangle, and so on up
 * the tree until the object with the Canvas answers with the whole screen. As nothing is cached
 * here, an edited anchor shows in the very next call, at a cost that grows with nesting depth.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"

namespace engine {

Vec2 Canvas::screenSize() const {
    if (Input* in = gameObject().world().findSystem<Input>()) {
        Vec2 s = in->screenSize();
        if (s.x > 0 && s.y > 0) return s;
    }
    // Also covers an Input whose size is not positive yet, which keeps zero out of the logarithms
    // in scaleFactor.
    return {1280.f, 720.f};
}

void Canvas::onCreate() {
    gameObject().world().system<EventSystem>();
    gameObject().world().system<UiFocus>();
}

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1.f;
    Vec2 screen = screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    // Blend in log space so that a screen twice as wide and half as high keeps the scale at 1
    // with match 0.5.
    float lw = std::log2(screen.x / referenceResolution.x);
    // With a 1280x720 reference and a 2560x720 screen, lw is 1 and lh is 0: match 0 gives scale 2,
    // match 1 gives 1, and match 0.5 gives about 1.41.
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = math::clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * m);
}

RectTransform* Graphic::rectTransform() const { return component<RectTransform>(); }

Canvas* RectTransform::canvas() const { return componentInParent<Canvas>(); }

float RectTransform::scaleFactor() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.f;
}

namespace {
Rect screenOf(const GameObject& go) {
    Vec2 s{1280.f, 720.f};
    if (Canvas* c = go.componentInParent<Canvas>()) s = c->screenSize();
    else if (Input* in = go.world().findSystem<Input>()) s = in->screenSize();
    return {0, 0, s.x, s.y};
}
}  // namespace

Rect RectTransform::screenRect() const {
    const GameObject& go = gameObject();
    // The canvas object's own anchors, size and local scale are ignored; this also ends the
    // recursion.
    if (go.component<Canvas>()) return screenOf(go);
    Rect parent = screenOf(go);
    if (Transform* p = transform().parent()) {
        // Only the direct parent is asked, so under a parent without a RectTransform the anchors
        // refer to the whole screen.
        if (auto* prt = p->gameObject().component<RectTransform>()) parent = prt->screenRect();
    }
    float s = scaleFactor();
    Rect r;
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    Vec3 scale = transform().localScale();
    r.width = ((ax1 - ax0) + sizeDelta.x * s) * scale.x;
    r.height = ((ay1 - ay0) + sizeDelta.y * s) * scale.y;
    // In a 1280 pixel wide parent at scale 1, the default anchors, pivot and size with
    // anchoredPosition.x 10 give px 650 and r.x 600. A local scale of 2 doubles the width to 200
    // and moves r.x to 550, while the pivot stays at 650.
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * s;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * s;
    r.x = px - pivot.x * r.width;
    r.y = py - pivot.y * r.height;
    return r;
}

Rect RectTransform::localRect() const {
    Rect r = screenRect();
    float s = scaleFactor();
    if (s <= 0) s = 1;
    Rect out;
    out.width = r.width / s;
    out.height = r.height / s;
    out.x = -pivot.x * out.width;
    out.y = -pivot.y * out.height;
    return out;
}

// When this returns false, `local` keeps whatever the caller had in it.
bool RectTransform::screenPointToLocal(Vec2 screen, Vec2& local) const {
    if (!canvas()) return false;
    Rect r = screenRect();
    float s = scaleFactor();
    if (s <= 0) return false;
    Vec2 pivotPx{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
    local = (screen - pivotPx) / s;
    return true;
}

}  // namespace engine
