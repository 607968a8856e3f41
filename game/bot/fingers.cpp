/*
 * Turns pushes, drags, holds and taps into Began, Moved and Ended touches on the input's queue.
 * The public calls end in put() or up(), which keep each finger's down flag and last place, so a
 * touch begins once and ends once. Call beginFrame() at the start of a frame, before new taps,
 * because it lifts the fingers that tapped in the frame before.
 */
#include "game/bot/fingers.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/player/joystick.h"

namespace game {

using engine::Vec2;

namespace {
// The ids in fingers_ run from 0 to 5, so 6 clashes with no other finger.
constexpr int kSecondLookId = 6;
constexpr float kStickReach = 0.42f;  // of the stick's size from its centre, inside its edge
constexpr float kLookPatch = 0.2f;    // of the screen's height the look finger roams from home

engine::Input& input(engine::World& w) { return w.system<engine::Input>(); }

bool centreOf(engine::GameObject* element, Vec2& out) {
    if (!element || !element->activeInHierarchy()) return false;
    auto* rt = element->component<engine::RectTransform>();
    if (!rt) return false;
    out = rt->screenRect().center();
    return true;
}
}  // namespace

// A finger that is already down and has not moved queues nothing, so calling this each frame with
// the same point is harmless.
void Fingers::put(engine::World& w, Finger& f, Vec2 at) {
    if (!f.down) input(w).queueTouch(f.id, engine::TouchPhase::Began, at);
    else if (at != f.at) input(w).queueTouch(f.id, engine::TouchPhase::Moved, at);
    f.down = true;
    f.at = at;
}

// Ended is queued only for a finger that is down, so lifting twice is harmless. The element is
// forgotten too, so hold() cannot mistake a later touch for the old one.
void Fingers::up(engine::World& w, Finger& f) {
    if (f.down) input(w).queueTouch(f.id, engine::TouchPhase::Ended, f.at);
    f.down = false;
    f.tapping = false;
    f.on.reset();
}

void Fingers::beginFrame(engine::World& w) {
    for (Finger& f : fingers_)
        if (f.tapping) up(w, f);
}

void Fingers::stick(engine::World& w, Vec2 push) {
    Finger& f = fingers_[Stick];
    const Joystick* js = Joystick::Current();
    const engine::GameObject* bg = js && js->bgImg ? &js->bgImg->gameObject() : js ? &js->gameObject() : nullptr;
    const auto* rt = bg ? bg->component<engine::RectTransform>() : nullptr;
    if (glm::length(push) < 1e-3f || !rt || !bg->activeInHierarchy()) {
        up(w, f);
        return;
    }
    // Only longer pushes are shortened; a push of half length stays a half push.
    if (glm::length(push) > 1) push = glm::normalize(push);
    const engine::Rect r = rt->screenRect();
    // On a stick 200 pixels wide and high, a full push up lands 84 pixels above the centre, inside
    // the edge at 100.
    put(w, f, r.center() + Vec2(push.x * r.width, push.y * r.height) * kStickReach);
}

bool Fingers::freeAt(engine::World& w, Vec2 p) const {
    const engine::Vec2 screen = input(w).screenSize();
    if (p.x < 1 || p.y < 1 || p.x > screen.x - 1 || p.y > screen.y - 1) return false;
    const engine::EventSystem* es = w.findSystem<engine::EventSystem>();
    return !es || !es->hitTest(p);
}

// Where the look finger goes down: right of the middle and above it, where a right thumb
// rests, or the nearest free spot to it.
bool Fingers::lookHome(engine::World& w, Vec2& out) const {
    const Vec2 s = input(w).screenSize();
    const Vec2 spots[] = {{0.62f, 0.6f}, {0.55f, 0.65f}, {0.7f, 0.7f}, {0.45f, 0.7f}, {0.62f, 0.45f}, {0.38f, 0.55f}};
    // Fractions of the screen, tried in order; the first free one wins.
    for (Vec2 k : spots)
        if (freeAt(w, k * s)) {
            out = k * s;
            return true;
        }
    return false;
}

// A drag takes at least two calls: the first puts the finger down and returns false, and later
// ones move it. A caller must not count the view as turned on a false.
bool Fingers::look(engine::World& w, Vec2 pixels) {
    Finger& f = fingers_[Look];
    if (!f.down) {
        Vec2 home;
        if (!lookHome(w, home)) return false;
        lookSwap_ = !lookSwap_;
        f.id = lookSwap_ ? kSecondLookId : 1;
        lookHome_ = home;
        put(w, f, home);
        return false;
    }
    if (pixels == Vec2(0.f)) return true;
    const Vec2 next = f.at + pixels;
    const float patch = kLookPatch * input(w).screenSize().y;
    // The patch is a square round home: on a screen 1000 pixels high, up to 200 pixels each way. A
    // step that would leave it or touch a UI element is dropped whole, not shortened.
    if (std::fabs(next.x - lookHome_.x) > patch || std::fabs(next.y - lookHome_.y) > patch || !freeAt(w, next)) {
        up(w, f);  // put down again at home on the next frame
        return false;
    }
    put(w, f, next);
    return true;
}

void Fingers::hold(engine::World& w, Role role, engine::GameObject* element) {
    Finger& f = fingers_[role];
    Vec2 c;
    if (!centreOf(element, c)) {
        up(w, f);
        return;
    }
    // While the same element is held the touch stays where it went down, even if the element
    // moves.
    if (f.down && f.on.get() == element) return;
    up(w, f);
    put(w, f, c);
    // Set after up(), which clears it.
    f.on = element;
}

// Also false when this role's finger is already down, whether from a hold or from a tap not yet
// lifted.
bool Fingers::tap(engine::World& w, Role role, engine::GameObject* element) {
    Finger& f = fingers_[role];
    Vec2 c;
    if (f.down || !centreOf(element, c)) return false;
    put(w, f, c);
    f.tapping = true;
    return true;
}

void Fingers::lift(engine::World& w, Role role) { up(w, fingers_[role]); }

void Fingers::liftAll(engine::World& w) {
    for (Finger& f : fingers_) up(w, f);
}

}  // namespace game
