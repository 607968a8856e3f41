/*
 * Turns touches and code-driven pointers into down, drag, up and click calls on UI elements. Each
 * frame beginFrame lays out the UI, feeds the touches through down, move or up, then drops
 * pointers no longer seen; pointerDown, pointerMove and pointerUp enter the same path from code. A
 * press fixes its targets in pointers_, and later drags and releases go to those targets whatever
 * lies under the pointer by then. Handlers may change the scene or the pointer map, so targets are
 * kept as handles and looked up again when needed.
 */
#include "engine/ui/event_system.h"

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {
// The nearest object at or above `from` with an active, enabled component implementing I.
template <class I>
GameObject* findHandler(GameObject* from) {
    // An inactive level is skipped rather than ending the walk. A hit on a label inside a button
    // climbs from the label to the button.
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        if (!g.activeInHierarchy()) continue;
        for (const auto& c : g.allComponents())
            if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled() && Registry::resolve(c->id())) return &g;
    }
    return nullptr;
}

// Sends to every active, enabled component of `target` implementing I (with `evenInactive`, to
// every live one: a cancelled press reaches an element that is going away). Handlers may change
// the object's components, so the receivers are collected (by id) first.
template <class I, class F>
void send(GameObject* target, F fn, bool evenInactive = false) {
    if (!target || (!evenInactive && !target->activeInHierarchy())) return;
    std::vector<Id> ids;
    for (const auto& c : target->allComponents())
        if (dynamic_cast<I*>(c.get())) ids.push_back(c->id());
    for (Id id : ids) {
        auto* c = dynamic_cast<Component*>(Registry::resolve(id));
        // Checked again for each receiver, because an earlier handler may have destroyed or
        // disabled this one.
        if (!c || (!evenInactive && !c->isActiveAndEnabled())) continue;
        if (auto* h = dynamic_cast<I*>(c)) fn(*h);
    }
}
}  // namespace

GameObject* EventSystem::interactiveAt(GameObject* hit) {
    // The order decides: a pointer-down handler far up the tree wins over a drag handler right at
    // the hit.
    for (GameObject* g : {findHandler<PointerDownHandler>(hit), findHandler<PointerUpHandler>(hit),
                          findHandler<PointerClickHandler>(hit), findHandler<DragHandler>(hit)})
        if (g) return g;
    return nullptr;
}

EventSystem::EventSystem(World& w) : world_(w), input_(w.system<Input>()) {}

GameObject* EventSystem::hitTest(Vec2 screen) const { return hitTest(uiDrawList(world_), screen); }

GameObject* EventSystem::hitTest(const std::vector<UiDrawItem>& items, Vec2 screen) {
    // Walks the draw list backwards so that the graphic drawn last, on top, is tested first.
    // Graphics that are no raycast target let the pointer through to those below.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Rect r = rt->screenRect();
        if (r.width > 0 && r.height > 0 && r.contains(screen)) return &g->gameObject();
    }
    return nullptr;
}

PointerEvent EventSystem::makeEvent(int id, const PointerState& s, GameObject* hit) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = s.position;
    e.pressPosition = s.pressPosition;
    e.hit = Handle<GameObject>(hit);
    e.pressTarget = s.pressed;
    return e;
}

void EventSystem::heard(InputEvent::Kind kind, int id, Vec2 screen) {
    // Only the public pointer calls reach the tap; touches from beginFrame and clicks from
    // clickAtCentre go straight to down and up.
    if (InputTap* tap = input_.tap()) {
        InputEvent e{kind};
        e.id = id;
        e.position = screen;
        tap->tapped(e);
    }
}

GameObject* EventSystem::pointerDown(int pointerId, Vec2 screen) {
    heard(InputEvent::Kind::PointerDown, pointerId, screen);
    return down(pointerId, screen, true);
}

void EventSystem::pointerMove(int pointerId, Vec2 screen) {
    heard(InputEvent::Kind::PointerMove, pointerId, screen);
    move(pointerId, screen);
}

void EventSystem::pointerUp(int pointerId, Vec2 screen) {
    heard(InputEvent::Kind::PointerUp, pointerId, screen);
    up(pointerId, screen);
}

GameObject* EventSystem::down(int id, Vec2 screen, bool synthetic) {
    PointerState s;
    s.position = s.pressPosition = screen;
    s.down = true;
    s.synthetic = synthetic;
    s.seenFrame = frame_;
    GameObject* hit = hitTest(screen);
    s.overElement = hit != nullptr;
    // Set at the press and left alone by later moves, unlike overElement: a finger that went down
    // on empty space stays free while it slides across a button.
    s.free = hit == nullptr;
    GameObject* downTarget = findHandler<PointerDownHandler>(hit);
    s.pressed = Handle<GameObject>(downTarget);
    s.upTarget = Handle<GameObject>(findHandler<PointerUpHandler>(hit));
    s.clickTarget = Handle<GameObject>(findHandler<PointerClickHandler>(hit));
    s.dragTarget = Handle<GameObject>(findHandler<DragHandler>(hit));
    // Stored before any handler runs, so that a handler which disables the element lets
    // cancelPresses find this press.
    pointers_[id] = s;
    PointerEvent e = makeEvent(id, s, hit);
    send<PointerDownHandler>(downTarget, [&](PointerDownHandler& h) { h.onPointerDown(e); });
    // The caller learns what took the press: the down handler's object, else the click target,
    // else the bare hit, or null over empty space.
    if (downTarget) return downTarget;
    if (GameObject* c = s.clickTarget.get()) return c;
    return hit;
}

void EventSystem::move(int id, Vec2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        // A pointer that went down before the UI knew of it: free, it pressed nothing.
        PointerState s;
        s.position = s.pressPosition = screen;
        s.free = true;
        it = pointers_.emplace(id, s).first;
    }
    PointerState& s = it->second;
    Vec2 delta = screen - s.position;
    s.position = screen;
    s.seenFrame = frame_;
    GameObject* hit = hitTest(screen);
    s.overElement = hit != nullptr;
    // Hover state above is refreshed even without a press, but a drag needs a held pointer that
    // really moved.
    if (!s.down || delta == Vec2{0.f}) return;
    PointerEvent e = makeEvent(id, s, hit);
    e.delta = delta;
    Handle<GameObject> target = s.dragTarget;  // `s` may not outlive a handler
    send<DragHandler>(target.get(), [&](DragHandler& h) { h.onDrag(e); });
}

void EventSystem::up(int id, Vec2 screen) {
    auto it = pointers_.find(id);
    // A release without a press, or after cancelPresses ended it, sends nothing; it only marks the
    // pointer as seen.
    if (it == pointers_.end() || !it->second.down) {
        if (it != pointers_.end()) it->second.seenFrame = frame_;
        return;
    }
    PointerState& s = it->second;
    Vec2 delta = screen - s.position;
    s.position = screen;
    // Cleared before the handlers run, so a cancelPresses call from one of them skips this pointer
    // and sends no second release.
    s.down = false;
    s.synthetic = false;  // forgotten at the next frame
    s.seenFrame = frame_;
    GameObject* hit = hitTest(screen);
    s.overElement = hit != nullptr;
    PointerEvent e = makeEvent(id, s, hit);
    e.delta = delta;
    Handle<GameObject> up = s.upTarget, click = s.clickTarget, drag = s.dragTarget;
    // Release, click, end of drag, in that order: a button's press count has already dropped when
    // its click handlers run.
    send<PointerUpHandler>(up.get(), [&](PointerUpHandler& h) { h.onPointerUp(e); });
    // A click needs the release over the element that took the press (or inside it).
    GameObject* c = click.get();
    if (c && hit && hit->transform().isChildOf(c->transform()))
        send<PointerClickHandler>(c, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    // Sent even if the pointer never moved, so onEndDrag can arrive without an onDrag before it.
    send<DragHandler>(drag.get(), [&](DragHandler& h) { h.onEndDrag(e); });
}

GameObject* EventSystem::clickAtCentre(GameObject& element) {
    const RectTransform* rt = element.component<RectTransform>();
    if (!rt) return nullptr;
    const Vec2 c = rt->screenRect().center();
    // Goes through the normal hit test, so whatever covers the centre takes the click; the result
    // tells the caller which object that was.
    GameObject* got = down(kFocusPointerId, c, true);
    up(kFocusPointerId, c);
    return got;
}

void EventSystem::cancelPresses(GameObject& element) {
    const Id gone = element.id();
    // An element being destroyed (its scene ends) takes its presses along: nothing to tell it.
    const bool tell = !element.isBeingDestroyed();
    // Ids are collected first because the handlers called below may add or remove pointers, which
    // would upset a walk over the map.
    std::vector<int> held;
    for (const auto& [id, s] : pointers_)
        if (s.down && (s.pressed.id() == gone || s.upTarget.id() == gone || s.clickTarget.id() == gone ||
                       s.dragTarget.id() == gone))
            held.push_back(id);
    for (int id : held) {
        auto it = pointers_.find(id);  // an earlier release's handler may have changed the map
        if (it == pointers_.end() || !it->second.down) continue;
        PointerState& s = it->second;
        // Built before the targets are cleared, so the event still names the pressed element; its
        // hit is null as no release took place.
        PointerEvent e = makeEvent(id, s, nullptr);
        Handle<GameObject> up = s.upTarget, drag = s.dragTarget;
        s.down = false;
        s.synthetic = false;
        // With down and the targets cleared before sending, a nested cancel finds nothing to do
        // and the finger's real release later makes no click.
        s.pressed = s.upTarget = s.clickTarget = s.dragTarget = {};
        if (!tell) continue;
        // Only the element going away is told while inactive; another object that shares the press
        // must still be active to hear of it.
        send<PointerUpHandler>(up.get(), [&](PointerUpHandler& h) { h.onPointerUp(e); }, up.id() == gone);
        send<DragHandler>(drag.get(), [&](DragHandler& h) { h.onEndDrag(e); }, drag.id() == gone);
    }
}

void EventSystem::beginFrame(World& w) {
    // Advanced before the touches are handled, so that pointers seen in this call carry the new
    // number and stale ones a lower one.
    ++frame_;
    // Hit tests read screen rectangles, so layout has to come before the touches.
    layoutUi(w);
    // Copy: a handler may queue input or change the scene.
    std::vector<Touch> touches = input_.touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began: down(t.fingerId, t.position, false); break;
        case TouchPhase::Moved: move(t.fingerId, t.position); break;
        case TouchPhase::Stationary: {
            auto it = pointers_.find(t.fingerId);
            if (it == pointers_.end()) move(t.fingerId, t.position);
            else {
                // A resting finger sends no drag but must count as seen, or it would be forgotten
                // below. The hit test is repeated because elements can move under it.
                it->second.seenFrame = frame_;
                it->second.overElement = hitTest(t.position) != nullptr;
            }
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // A touch first seen as it ends is registered as free, so queries about it have an
            // answer for this frame.
            if (!pointers_.count(t.fingerId)) move(t.fingerId, t.position);
            up(t.fingerId, t.position);
            break;
        }
    }
    // Forget pointers that are gone (driven pointers stay until released).
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        // A pointer released in frame 7 has seenFrame 7: it survives that frame's sweep, so it can
        // still be queried, and goes in frame 8's.
        if (it->second.seenFrame < frame_ && !it->second.synthetic) it = pointers_.erase(it);
        else ++it;
    }
}

// A second layout in the frame, so that rectangles follow what changed since beginFrame.
void EventSystem::afterLateTick(World& w) { layoutUi(w); }

bool EventSystem::isPointerFree(int fingerId) const {
    auto it = pointers_.find(fingerId);
    // A finger not yet handled by beginFrame is unknown here and counts as not free.
    return it != pointers_.end() && it->second.free;
}

std::vector<int> EventSystem::freeTouches() const {
    std::vector<int> out;
    for (const Touch& t : input_.touches())
        if (isPointerFree(t.fingerId)) out.push_back(t.fingerId);
    return out;
}

bool EventSystem::isPointerOverElement(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it != pointers_.end() && it->second.overElement;
}

}  // namespace engine
