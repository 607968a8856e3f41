/*
 * Moves one focus among the registered selectables from key and pad input, and computes the ring
 * drawn around it. Each frame beginFrame builds a fresh candidate list, lets settle put the focus
 * on something that can hold it, then applies a move or a choose; afterLateTick settles again once
 * game code has run. Candidates hold raw pointers and rectangles for the moment only, while the
 * focus and the remembered ones are handles that may go null. Assignments to focus_ and shown_ go
 * through setFocus and setShown, which keep version_ counting.
 */
#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

constexpr size_t kMaxRemembered = 16;
constexpr float kRingUnits = 5;    // the ring's stroke, in canvas units
constexpr float kRingMargin = 3;   // its gap to the element, in canvas units

// Every canvas above navigates.
bool navigable(const Selectable& s) {
    // Starts at the element itself and climbs to the root, so one canvas with focusNavigation off
    // excludes everything nested below it.
    for (const Transform* t = &s.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().component<Canvas>(); c && !c->focusNavigation) return false;
    return true;
}

// The focusable rectangle of `s` among this frame's UI (draw order), if it can take the focus.
bool focusableRect(const Selectable& s, const std::vector<UiDrawItem>& items, Vec2 screen, Rect& out) {
    // The cheap tests come before the hit test, which searches the draw list. `out` may be written
    // even when the result is false.
    if (!s.interactable || !s.isActiveAndEnabled() || !navigable(s)) return false;
    const RectTransform* rt = s.component<RectTransform>();
    if (!rt || !rt->canvas()) return false;
    out = rt->screenRect();
    const Vec2 c = out.center();
    if (!(out.width > 0 && out.height > 0) || c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
    // Reached by a pointer at its centre, as a finger's click would be: nothing over it.
    const GameObject* hit = EventSystem::hitTest(items, c);
    // The hit may be a graphic below the selectable, such as a button's label, so the hierarchy is
    // tested rather than the same object.
    return hit && hit->transform().isChildOf(s.transform());
}

// Reading order: top to bottom, then left to right (ids break ties, so the order never depends
// on the order of registration).
bool readsBefore(const Rect& a, Id ida, const Rect& b, Id idb) {
    const Vec2 ca = a.center(), cb = b.center();
    // Screen y grows upwards, so the larger centre reads first. The comparison is exact because a
    // tolerance for "same row" would not be transitive, and std::sort needs a consistent order.
    if (ca.y != cb.y) return ca.y > cb.y;
    if (ca.x != cb.x) return ca.x < cb.x;
    return ida.index < idb.index;
}

}  // namespace

// ---------------------------------------------------------------- Selectable

bool Selectable::isFocused() const {
    const UiFocus* f = world().findSystem<UiFocus>();
    return f && f->focused() == this;
}

void Selectable::onEnable() { world().system<UiFocus>().add(*this); }

void Selectable::onDisable() {
    if (UiFocus* f = world().findSystem<UiFocus>()) f->remove(*this);
}

void Selectable::pointerChose() {
    if (UiFocus* f = world().findSystem<UiFocus>()) f->pointerChose(*this);
}

// ---------------------------------------------------------------- UiFocus

UiFocus::UiFocus(World& w) : world_(w), input_(w.system<Input>()), events_(w.system<EventSystem>()) {}

void UiFocus::add(Selectable& s) {
    if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}

// Leaves focus_ alone: the next settle finds the element missing from the candidates and picks a
// replacement.
void UiFocus::remove(Selectable& s) { selectables_.erase(std::remove(selectables_.begin(), selectables_.end(), &s), selectables_.end()); }

// Takes the focus without the canFocus test and leaves the ring as it is.
void UiFocus::pointerChose(Selectable& s) { setFocus(&s); }

void UiFocus::setFocus(Selectable* s) {
    if (focus_.get() == s) return;
    focus_ = Handle<Selectable>(s);
    ++version_;
}

void UiFocus::setShown(bool on) {
    if (shown_ == on) return;
    shown_ = on;
    ++version_;
}

std::vector<UiFocus::Candidate> UiFocus::candidates() const {
    std::vector<Candidate> out;
    if (selectables_.empty()) return out;
    // One draw list serves every selectable in the loop; canFocus builds its own on each call.
    const std::vector<UiDrawItem> items = uiDrawList(world_);
    const Vec2 screen = input_.screenSize();
    for (Selectable* s : selectables_) {
        Rect r;
        if (focusableRect(*s, items, screen, r)) out.push_back({s, r});
    }
    // settle relies on this order: the front is the top-left-most, and the first focusFirst found
    // wins.
    std::sort(out.begin(), out.end(),
              [](const Candidate& a, const Candidate& b) { return readsBefore(a.rect, a.s->id(), b.rect, b.s->id()); });
    return out;
}

bool UiFocus::canFocus(const Selectable& s) const {
    Rect r;
    return focusableRect(s, uiDrawList(world_), input_.screenSize(), r);
}

bool UiFocus::focus(Selectable& s) {
    if (!canFocus(s)) return false;
    setFocus(&s);
    return true;
}

// Example: button A is focused and a dialog covers it, so A is remembered and the dialog's D gets
// the focus. The dialog closes: D is remembered too if still alive, but cannot take the focus, so
// A gets it back and the list is empty again.
void UiFocus::settle(const std::vector<Candidate>& all) {
    auto takes = [&](const Selectable* s) {
        return s && std::any_of(all.begin(), all.end(), [&](const Candidate& c) { return c.s == s; });
    };
    if (takes(focus_.get())) return;
    // A layer over the focus, or the focus gone: remember it while it lives, then take back the
    // latest remembered one that can take the focus again, else the top layer's first.
    if (Selectable* s = focus_.get(); s && (left_.empty() || left_.back().get() != s)) left_.push_back(focus_);
    // Dead handles go before the size check, so they never push out a living entry.
    left_.erase(std::remove_if(left_.begin(), left_.end(), [](const Handle<Selectable>& h) { return !h; }), left_.end());
    if (left_.size() > kMaxRemembered) left_.erase(left_.begin(), left_.end() - long(kMaxRemembered));
    for (size_t i = left_.size(); i-- > 0;) {
        if (left_[i].get() == focus_.get() || !takes(left_[i].get())) continue;
        setFocus(left_[i].get());
        // Drops the restored entry and everything newer: with A, B, C remembered and B restored,
        // only A stays.
        left_.erase(left_.begin() + long(i), left_.end());
        return;
    }
    Selectable* first = nullptr;
    for (const Candidate& c : all)
        if (c.s->focusFirst) {
            first = c.s;
            break;
        }
    if (!first && !all.empty()) first = all.front().s;
    // With no candidates this clears the focus; the remembered ones stay for a later settle.
    setFocus(first);
}

void UiFocus::move(Dir d, const std::vector<Candidate>& all) {
    Selectable* from = focus_.get();
    if (!from) return;
    // Indexed by Dir, so the order must match the enum, and None must not be passed in.
    const Handle<Selectable>* link[] = {&from->navUp, &from->navDown, &from->navLeft, &from->navRight};
    for (const Candidate& c : all)
        if (c.s == link[d]->get() && c.s != from) {
            setFocus(c.s);
            return;
        }
    const Candidate* here = nullptr;
    for (const Candidate& c : all)
        if (c.s == from) here = &c;
    if (!here) return;
    const Vec2 dir = d == Up ? Vec2(0, 1) : d == Down ? Vec2(0, -1) : d == Left ? Vec2(-1, 0) : Vec2(1, 0);
    const bool across = d == Left || d == Right;
    const Rect cur = here->rect;
    const Candidate* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0;
    for (const Candidate& c : all) {
        if (c.s == from) continue;
        const Vec2 v = c.rect.center() - cur.center();
        const float along = glm::dot(v, dir);
        if (along < 1) continue;  // not that way (a pixel at least)
        const float aside = std::fabs(across ? v.y : v.x);
        // In line: the two overlap seen along the move (the same row, or the same column).
        const bool inLine = across ? c.rect.y < cur.y + cur.height && cur.y < c.rect.y + c.rect.height
                                   : c.rect.x < cur.x + cur.width && cur.x < c.rect.x + c.rect.width;
        // Sideways distance counts double: 100 along and 10 aside scores 120, beating 80 along and
        // 30 aside at 140.
        const float score = along + 2 * aside;
        // Being in line outranks any score, so an element 400 pixels away in the same row beats a
        // nearer diagonal one. On equal scores the earlier in reading order stays.
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = &c;
            bestInLine = inLine;
            bestScore = score;
        }
    }
    if (best) setFocus(best->s);
}

void UiFocus::beginFrame(World& w) {
    resting_ = !enabled_ || input_.mouseCaptureWanted();
    const bool keysUsed = input_.lastDevice() == InputDevice::Keyboard || input_.lastDevice() == InputDevice::Pad;
    if (resting_ || !keysUsed) {
        setShown(false);
        // A direction still held afterwards needs a new press before it repeats.
        repeatDir_ = None;
        return;
    }
    // This frame's presses: edges start a move at once, a direction held repeats.
    const Input& in = input_;
    const char* keys[4] = {"Up", "Down", "Left", "Right"};
    const char* pads[4] = {"Pad DPad Up", "Pad DPad Down", "Pad DPad Left", "Pad DPad Right"};
    const float sx = in.getAxis("Pad Left X"), sy = in.getAxis("Pad Left Y");
    const bool stick[4] = {sy > kStickThreshold, sy < -kStickThreshold, sx < -kStickThreshold, sx > kStickThreshold};
    bool held[4];
    Dir pressed = None;
    for (int i = 0; i < 4; ++i) {
        held[i] = in.getKey(keys[i]) || in.getKey(pads[i]) || stick[i];
        // The stick has no key-down event, so its edge comes from comparing with stickHeld_. If
        // several directions start together, the first in Dir order wins.
        const bool edge = in.getKeyDown(keys[i]) || in.getKeyDown(pads[i]) || (stick[i] && !stickHeld_[i]);
        if (edge && pressed == None) pressed = Dir(i);
        stickHeld_[i] = stick[i];
    }
    const bool choose = in.getKeyDown("Return") || in.getKeyDown("Keypad Enter") || in.getKeyDown("Pad A");

    // Read before settle and setShown, which may turn the ring on in this same frame.
    const bool wasShown = ringVisible();
    const std::vector<Candidate> all = candidates();
    settle(all);
    setShown(focus_.get() != nullptr);
    if (!focus_) return;

    Dir go = None;
    if (pressed != None) {
        go = pressed;
        repeatDir_ = pressed;
        repeatLeft_ = kFirstRepeat;
    } else if (repeatDir_ != None && held[repeatDir_]) {
        repeatLeft_ -= w.clock().unscaledDeltaTime;
        if (repeatLeft_ <= 0) {
            go = repeatDir_;
            // Carries the overshoot over: at -0.02 the next wait is 0.10 s. After a long frame the
            // floor of 0.06 s prevents a burst of moves.
            repeatLeft_ = std::max(repeatLeft_ + kRepeat, kRepeat * 0.5f);
        }
    } else {
        repeatDir_ = None;
    }
    // The repeat is already armed above, so holding that first press starts moving after
    // kFirstRepeat.
    if (!wasShown) return;  // the first press shows where the focus is

    if (go != None) {
        Selectable* s = focus_.get();
        // An element that takes the step keeps the focus; otherwise Left and Right move on like Up
        // and Down.
        const bool stepped = (go == Left || go == Right) && s->stepBy(go == Left ? -1 : 1);
        if (!stepped) move(go, all);
    }
    if (choose) {
        // Read again because the move above may have changed it: both pressed in one frame choose
        // the new element.
        Selectable* s = focus_.get();
        if (s && s->chosenByClick()) events_.clickAtCentre(s->gameObject());
    }
}

void UiFocus::afterLateTick(World&) {
    // What this frame's code opened or closed moves the ring before it is drawn.
    if (!shown_ || resting_) return;
    settle(candidates());
    setShown(focus_.get() != nullptr);
}

void UiFocus::sceneUnloading(World&, const std::string&) {
    setFocus(nullptr);
    // Cleared so that no element of the old scene can be given the focus back.
    left_.clear();
    repeatDir_ = None;
    setShown(false);
}

bool UiFocus::ringRect(Rect& outer, float& stroke) const {
    const Selectable* s = focus_.get();
    if (!shown_ || !s || !s->isActiveAndEnabled()) return false;
    const RectTransform* rt = s->component<RectTransform>();
    if (!rt) return false;
    const float k = rt->scaleFactor();
    stroke = std::max(2.f, std::round(kRingUnits * k));
    // Gap, bright band and a dark edge on both sides of it. At scale 1 that is 3 + 5 + 2 = 10, so
    // a 100 by 40 element gets a 120 by 60 ring.
    const float pad = std::round(kRingMargin * k) + stroke + 2 * ringEdge(stroke);
    const Rect r = rt->screenRect();
    outer = {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
    return true;
}

}  // namespace engine
