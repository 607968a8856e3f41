#pragma once
// Sends pointer events from touches (and the mouse, which the input system reports as touch
// kMouseTouchId) to UI elements, and tells which pointers are free for looking.
//
// Each frame, in beginFrame (after the input system's, which the constructor makes sure of):
// the UI is laid out; every touch that Began is hit-tested against active, enabled
// raycast-target graphics in draw order (topmost = drawn last: canvas sortOrder, then hierarchy
// order) and the down goes to the nearest handler at or above the hit; Moved touches that went
// down on an element send drag to its drag handler; Ended/Canceled touches send up to the
// pressed object, then click if the pointer is still over it. A touch that began on no element
// is free: game code uses its movement to look around.
//
// A pressed element that goes away (deactivated or disabled while a finger holds it) would
// never hear its pointer-up, since events skip inactive targets: its components call
// cancelPresses when they are disabled, which releases the press at once (up, no click).
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/input/input_event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Input;

class EventSystem : public System {
public:
    explicit EventSystem(World& w);

    // --- reading (game code) ---
    // The touch with this finger id began on no UI element (false for an unknown id).
    bool isPointerFree(int fingerId) const;
    // Finger ids of this frame's touches that are free.
    std::vector<int> freeTouches() const;
    // The pointer's position this frame lies over a raycast-target element.
    bool isPointerOverElement(int fingerId) const;
    // Topmost raycast-target graphic's object under a screen point (null: none).
    GameObject* hitTest(Vec2 screen) const;
    // The same among `items` (this frame's uiDrawList), for many points at once.
    static GameObject* hitTest(const std::vector<UiDrawItem>& items, Vec2 screen);
    // The nearest object at or above `hit` that handles any pointer event (null: none).
    static GameObject* interactiveAt(GameObject* hit);

    // --- driving (console, tests): synchronous pointer events on one pointer ---
    // Down at a screen point: hit test and send down. Returns the object that got it (or null).
    // The input's tap (input.h) hears each of these calls.
    GameObject* pointerDown(int pointerId, Vec2 screen);
    void pointerMove(int pointerId, Vec2 screen);
    void pointerUp(int pointerId, Vec2 screen);
    // Ends every press held on `element`: its up handlers hear the release now, even while it is
    // being deactivated or disabled, and the end of drag follows; no click. The fingers stay on
    // the screen but press nothing: their later moves and lifts reach no element. An element being
    // destroyed is told nothing.
    void cancelPresses(GameObject& element);
    // A click on `element` at its centre, as a finger's (down, up and click on the pointer
    // kFocusPointerId), made by the game itself (the UI's focus choosing it): the input's tap does
    // not hear it. Returns the object that took the down (null: none).
    GameObject* clickAtCentre(GameObject& element);

    void beginFrame(World& w) override;
    void afterLateTick(World& w) override;

    // Internal, for layout groups and sliders (UiLayoutItem), registered while enabled on an
    // active object: the layout pass (layoutUi) visits only these.
    void addLayoutItem(Component& c);
    void removeLayoutItem(Component& c);
    void layout();
    void sceneUnloading(World&, const std::string&) override { pointers_.clear(); }

private:
    struct PointerState {
        Vec2 position{0.f};
        Vec2 pressPosition{0.f};
        bool down = false;
        bool overElement = false;
        Handle<GameObject> pressed;      // got the down
        Handle<GameObject> upTarget;     // handlers found at the down, for the rest of the press
        Handle<GameObject> clickTarget;
        Handle<GameObject> dragTarget;
        bool free = false;       // went down on no element
        bool synthetic = false;  // driven by pointerDown: kept until released
        int seenFrame = -1;
    };
    GameObject* down(int id, Vec2 screen, bool synthetic);
    void move(int id, Vec2 screen);
    void up(int id, Vec2 screen);
    void heard(InputEvent::Kind kind, int id, Vec2 screen);
    PointerEvent makeEvent(int id, const PointerState& s, GameObject* hit) const;

    struct LayoutItem {
        Component* component;  // removed from here when it is disabled or destroyed
        UiLayoutItem* item;
        int depth;
        std::vector<float> seen;  // its inputs after its last placement
    };

    World& world_;
    Input& input_;
    std::vector<LayoutItem> layoutItems_;
    std::unordered_map<int, PointerState> pointers_;
    int frame_ = 0;
};

}  // namespace engine
