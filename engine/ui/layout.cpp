/*
 * Places the children of horizontal layout groups and builds the ordered list of graphics that hit
 * tests walk. Groups register with the EventSystem while enabled; its layout pass visits them
 * parents first and places one only when the numbers from layoutInputs differ from those stored
 * after its last placement. The draw list takes the outermost canvases in sort order and walks
 * each tree, so a later entry lies on top.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ui/event_system.h"
#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_layout.h"

namespace engine {

void HorizontalLayoutGroup::onEnable() { world().system<EventSystem>().addLayoutItem(*this); }
void HorizontalLayoutGroup::onDisable() {
    if (auto* es = world().findSystem<EventSystem>()) es->removeLayoutItem(*this);
}

// Whatever layout() reads must be listed here, or a change to it would not cause a new placement.
// The child values that layout() writes are listed too, so a child moved by other code is put back
// on the next pass.
void HorizontalLayoutGroup::layoutInputs(std::vector<float>& out) const {
    const RectTransform* self = component<RectTransform>();
    if (!self) return;
    Rect own = self->localRect();
    out.insert(out.end(), {own.width, own.height, spacing, padding.left, padding.right, padding.top, padding.bottom,
                           float(int(childAlignment)), float(childForceExpandWidth), float(childControlHeight)});
    for (Transform* ch : transform().children()) {
        GameObject& g = ch->gameObject();
        const RectTransform* rt = g.component<RectTransform>();
        // The flag makes hiding or showing a child count as a change even when its other numbers
        // stay the same.
        out.push_back(g.activeInHierarchy() && rt ? 1.f : 0.f);
        if (rt)
            out.insert(out.end(), {rt->pivot.x, rt->pivot.y, rt->sizeDelta.x, rt->sizeDelta.y, rt->anchorMin.x,
                                   rt->anchorMin.y, rt->anchorMax.x, rt->anchorMax.y, rt->anchoredPosition.x,
                                   rt->anchoredPosition.y});
    }
}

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
    // Example: width 300, padding 10 left and right, spacing 5 and three children 50 wide give
    // innerW 280, gaps 10 and total 160. With an anchorX of 0.5 the row starts at 10 + 120 * 0.5 =
    // 70. With forced widths, share is 90, total is 280 and the row starts at 10.
    float innerW = own.width - padding.left - padding.right;
    float innerH = own.height - padding.top - padding.bottom;
    float gaps = spacing * float(kids.size() - 1);
    float share = (innerW - gaps) / float(kids.size());
    float total = gaps;
    for (RectTransform* k : kids) total += childForceExpandWidth ? share : k->sizeDelta.x;
    // A row wider than the inner width starts at the left padding and runs over on the right,
    // whatever the alignment.
    float x = padding.left + std::max(0.f, innerW - total) * anchorX(childAlignment);
    for (RectTransform* k : kids) {
        float w = childForceExpandWidth ? share : k->sizeDelta.x;
        float h = childControlHeight ? innerH : k->sizeDelta.y;
        // An anchorY of 1 puts the child at the top padding, and 0 puts it against the bottom
        // padding.
        float yFromTop = padding.top + (innerH - h) * (1.f - anchorY(childAlignment));
        k->anchorMin = k->anchorMax = Vec2{0.f, 1.f};
        k->sizeDelta = Vec2{w, h};
        // The position is that of the pivot, measured from the upper-left corner with y pointing
        // up, hence the minus. A 50 by 20 child with pivot (0.5, 0.5), x 70 and yFromTop 4 gets
        // (95, -14).
        k->anchoredPosition = Vec2{x + k->pivot.x * w, -(yFromTop + (1.f - k->pivot.y) * h)};
        x += w + spacing;
    }
}

bool Codec<RectOffset>::read(const Json& j, RectOffset& out, FieldContext& c) {
    if (!j.is_object()) {
        c.error("expected {\"left\", \"right\", \"top\", \"bottom\"}");
        return false;
    }
    // Cleared first, so a side missing from the data does not keep an older value.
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
    if (auto* es = w.findSystem<EventSystem>()) es->layout();
}

void EventSystem::addLayoutItem(Component& c) {
    auto* item = dynamic_cast<UiLayoutItem*>(&c);
    if (!item) return;
    for (const LayoutItem& li : layoutItems_)
        if (li.component == &c) return;
    // The empty `seen` differs from the inputs of a group that has a RectTransform, so the first
    // pass under a canvas places it.
    layoutItems_.push_back(LayoutItem{&c, item, 0, {}});
}

void EventSystem::removeLayoutItem(Component& c) {
    layoutItems_.erase(std::remove_if(layoutItems_.begin(), layoutItems_.end(),
                                      [&](const LayoutItem& li) { return li.component == &c; }),
                       layoutItems_.end());
}

void EventSystem::layout() {
    if (layoutItems_.empty()) return;
    // Parents before children, so a group's own rectangle is final when its children are
    // placed (the hierarchy may have changed since the last pass).
    for (LayoutItem& li : layoutItems_) {
        li.depth = 0;
        for (Transform* t = li.component->transform().parent(); t; t = t->parent()) ++li.depth;
    }
    // Stable, so items of equal depth keep their order from pass to pass.
    std::stable_sort(layoutItems_.begin(), layoutItems_.end(),
                     [](const LayoutItem& a, const LayoutItem& b) { return a.depth < b.depth; });
    std::vector<float> now;
    // Index loop: placing may enable or disable other items.
    for (size_t i = 0; i < layoutItems_.size(); ++i) {
        LayoutItem& li = layoutItems_[i];
        const RectTransform* rt = li.component->component<RectTransform>();
        if (!rt || !rt->canvas()) continue;  // UI outside a canvas has nowhere to be laid out
        now.clear();
        li.item->layoutInputs(now);
        if (now == li.seen) continue;
        li.item->place();
        // Fetched again by index, because placing may register another item and move the vector's
        // storage, which would leave `li` dangling.
        LayoutItem& after = layoutItems_[i];
        // The inputs are read after the placement because place() changes some of them. Storing
        // `now` instead would make the next pass take the item's own writes for a change.
        after.seen.clear();
        after.item->layoutInputs(after.seen);
    }
}

namespace {
// Adds an object's own graphics before those of its children, so children lie on top of their
// parent. An inactive object ends its whole branch, while a disabled graphic is left out alone.
// Graphics under a nested canvas are listed with the outer one.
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
