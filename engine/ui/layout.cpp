#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_layout.h"

namespace engine {

void HorizontalLayoutGroup::layout() {
    RectTransform* self = component<RectTransform>();
    if (!self) return;
    Rect own = self->localRect();
    std::vector<RectTransform*> kids;
    for (Transform* ch : transform().children()) {
        GameObject& g = ch->gameObject();
        if (!g.activeInHierarchy()) continue;
        if (auto* rt = g.component<RectTransform>()) kids.push_back(rt);
    }
    if (kids.empty()) return;
    float innerW = own.width - padding.left - padding.right;
    float innerH = own.height - padding.top - padding.bottom;
    float gaps = spacing * float(kids.size() - 1);
    float share = (innerW - gaps) / float(kids.size());
    float total = gaps;
    for (RectTransform* k : kids) total += childForceExpandWidth ? share : k->sizeDelta.x;
    float x = padding.left + std::max(0.f, innerW - total) * anchorX(childAlignment);
    for (RectTransform* k : kids) {
        float w = childForceExpandWidth ? share : k->sizeDelta.x;
        float h = childControlHeight ? innerH : k->sizeDelta.y;
        float yFromTop = padding.top + (innerH - h) * (1.f - anchorY(childAlignment));
        k->anchorMin = k->anchorMax = Vec2{0.f, 1.f};
        k->sizeDelta = Vec2{w, h};
        k->anchoredPosition = Vec2{x + k->pivot.x * w, -(yFromTop + (1.f - k->pivot.y) * h)};
        x += w + spacing;
    }
}

bool Codec<RectOffset>::read(const Json& j, RectOffset& out, FieldContext& c) {
    if (!j.is_object()) {
        c.error("expected {\"left\", \"right\", \"top\", \"bottom\"}");
        return false;
    }
    out = RectOffset{};
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        float* dst = it.key() == "left" ? &out.left : it.key() == "right" ? &out.right
                   : it.key() == "top" ? &out.top : it.key() == "bottom" ? &out.bottom : nullptr;
        c.push(it.key());
        if (!dst) {
            c.error("unknown side (left, right, top, bottom)");
            ok = false;
        } else if (!it->is_number()) {
            c.error("expected a number");
            ok = false;
        } else {
            *dst = it->get<float>();
        }
        c.pop();
    }
    return ok;
}

void Codec<RectOffset>::write(const RectOffset& v, Json& j) {
    j = Json{{"left", v.left}, {"right", v.right}, {"top", v.top}, {"bottom", v.bottom}};
}

void layoutUi(World& w) {
    // Scene order visits parents before children, so a group's own rectangle is final when
    // its children are placed.
    w.visit([](GameObject& g) {
        if (!g.activeInHierarchy()) return true;
        for (auto* grp : g.components<HorizontalLayoutGroup>())
            if (grp->enabled()) grp->layout();
        for (auto* s : g.components<Slider>())
            if (s->enabled()) s->updateVisuals();
        return true;
    });
}

namespace {
void collect(GameObject& g, Canvas* canvas, std::vector<UiDrawItem>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto* gr : g.components<Graphic>())
        if (gr->enabled()) out.push_back({canvas, gr});
    for (Transform* ch : g.transform().children()) collect(ch->gameObject(), canvas, out);
}
}  // namespace

std::vector<UiDrawItem> uiDrawList(World& w) {
    std::vector<Canvas*> canvases;
    w.visit([&](GameObject& g) {
        if (!g.activeInHierarchy()) return true;
        Canvas* c = g.component<Canvas>();
        if (c && c->enabled()) {
            // A canvas inside another draws as part of the outer one.
            Transform* p = g.transform().parent();
            if (!p || !p->gameObject().componentInParent<Canvas>()) canvases.push_back(c);
        }
        return true;
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiDrawItem> out;
    for (Canvas* c : canvases) collect(c->gameObject(), c, out);
    return out;
}

}  // namespace engine
