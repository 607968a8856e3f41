#pragma once
// The UI's focus: one selectable (selectable.h) that the keyboard and a pad move over and choose,
// so that menus play without a pointer. Made with the event system, by the first canvas.
//
// Keys, read from the input in beginFrame (after the event system has sent the pointers):
//   move    the arrow keys, a pad's direction pad ("Pad DPad Up", ...), its left stick past half
//           way; held, a move repeats after kFirstRepeat seconds, then every kRepeat seconds of
//           real time (a paused game's menus move too)
//   choose  "Return", "Keypad Enter", "Pad A": a button is clicked as a finger clicks it (down, up
//           and click at its centre through the event system, so its handlers and listeners run
//           as for a finger); a slider takes Left and Right as steps of its value (stepBy)
//   back    Escape and "Pad B" stay the game's: what "back" does differs per screen
// Where a move goes: the focused selectable's neighbour for that direction (navUp, ...) when it
// can take the focus, else the nearest selectable that can, that way on the screen (those in line
// with it first; centre to centre). Nothing that way: the focus stays.
// Which selectables can take it: see selectable.h. When the focused one no longer can (a dialog
// opened over it, it went inactive), the focus goes to the layer on top now — its focusFirst
// element, else its top-left-most — and the one it left is remembered; when the focus's element
// goes (the dialog closed), the latest remembered one that can take the focus again gets it back.
// A pointer going down on a selectable moves the focus there.
//
// The ring (drawn around the focused element by the renderer's UI pass, over every canvas) shows
// while the input used last is the keyboard or a pad (Input::lastDevice); a touch or the mouse
// hides it. A move or choose pressed while the ring was hidden only shows it: the player sees
// where the focus is before it acts.
//
// Rest: while the game wants the mouse for looking (Input::mouseCaptureWanted, a view being
// played) the focus rests — no ring, no keys taken — and the keys and the pad play the game; the
// game may rest it too (setEnabled). Not thread-safe; pointers returned are valid for this frame.
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Input;
class EventSystem;

class UiFocus : public System {
public:
    static constexpr float kFirstRepeat = 0.4f;  // seconds a move is held before it repeats
    static constexpr float kRepeat = 0.12f;      // seconds between repeats
    static constexpr float kStickThreshold = 0.5f;

    explicit UiFocus(World& w);

    Selectable* focused() const { return focus_.get(); }
    bool ringVisible() const { return shown_ && focus_; }
    // The ring around the focused element now, in screen pixels: its outer edge, and the width of
    // its bright band (five canvas units) inside a dark one ringEdge(stroke) wider on each side;
    // false when no ring shows.
    bool ringRect(Rect& outer, float& stroke) const;
    static float ringEdge(float stroke) { return stroke >= 6 ? float(int(stroke / 3 + 0.5f)) : 1.f; }
    Color ringColor{1.f, 1.f, 1.f, 1.f};

    // Moves the focus to `s`, when it can take it now (false otherwise).
    bool focus(Selectable& s);
    bool canFocus(const Selectable& s) const;
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    bool resting() const { return resting_; }  // in this frame
    // Counts every change of what the ring shows (its element, shown or not): a frame whose count
    // differs from the last drawn frame's has changed on screen.
    uint64_t version() const { return version_; }

    void beginFrame(World& w) override;
    void afterLateTick(World& w) override;
    void sceneUnloading(World&, const std::string&) override;

    // Internal, for Selectable.
    void add(Selectable& s);
    void remove(Selectable& s);
    void pointerChose(Selectable& s);

private:
    enum Dir { Up, Down, Left, Right, None };
    struct Candidate {
        Selectable* s;
        Rect rect;
    };
    std::vector<Candidate> candidates() const;
    // The focus on something that can take it (remembered, first or top-left-most), if anything can.
    void settle(const std::vector<Candidate>& all);
    void move(Dir d, const std::vector<Candidate>& all);
    void setFocus(Selectable* s);
    void setShown(bool on);

    World& world_;
    Input& input_;
    EventSystem& events_;
    std::vector<Selectable*> selectables_;  // enabled ones on active objects (removed on disable)
    Handle<Selectable> focus_;
    std::vector<Handle<Selectable>> left_;  // the ones the focus left for a layer over them, oldest first
    bool shown_ = false;
    bool enabled_ = true;
    bool resting_ = false;
    bool stickHeld_[4] = {};
    Dir repeatDir_ = None;
    float repeatLeft_ = 0;
    uint64_t version_ = 0;
};

}  // namespace engine
