#pragma once
// The bot's fingers on the touch screen, each a touch of its own, put down, moved and lifted
// through the input's queue exactly as a driver reports a finger (input.h): nothing else.
//
// The stick finger pushes the movement stick in a direction; the look finger drags on a free
// part of the screen (lifted and put down again before it would run onto a button or off its
// patch); button fingers hold a button or tap it (down for a frame, then up).
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

class Fingers {
public:
    enum Role { Stick, Look, Fire, Reload, Defuse, Tap, Count };

    // Everything a finger did before this frame that must end now (taps lift a frame later).
    void beginFrame(engine::World& w);

    // The stick pushed `push` (x right, y forward; length up to 1) from its centre; a zero push
    // lifts the finger.
    void stick(engine::World& w, engine::Vec2 push);
    // Drags the view by `pixels` (right, up) this frame. False while the finger is being put
    // down again (no drag this frame).
    bool look(engine::World& w, engine::Vec2 pixels);
    // A finger held on `element` (an object with a RectTransform), or lifted with null.
    void hold(engine::World& w, Role role, engine::GameObject* element);
    bool holding(Role role) const { return fingers_[role].down; }
    // A tap on `element`'s centre: down now, up at the next frame. False when nothing was there.
    bool tap(engine::World& w, Role role, engine::GameObject* element);
    void lift(engine::World& w, Role role);
    void liftAll(engine::World& w);

private:
    struct Finger {
        int id = 0;
        bool down = false;
        engine::Vec2 at{0.f};
        bool tapping = false;
        engine::Handle<engine::GameObject> on;  // the element held
    };
    void put(engine::World& w, Finger& f, engine::Vec2 at);
    void up(engine::World& w, Finger& f);
    bool freeAt(engine::World& w, engine::Vec2 p) const;
    bool lookHome(engine::World& w, engine::Vec2& out) const;

    Finger fingers_[Count] = {{0}, {1}, {2}, {3}, {4}, {5}};
    engine::Vec2 lookHome_{0.f};
    bool lookSwap_ = false;  // the look finger alternates between two ids as it is put down again
};

}  // namespace game
