#pragma once
// One call a driver made on the input's queueing side (input.h) or on the UI's driven pointers
// (event_system.h), as a recording keeps it: replaying the calls in their order, frame by
// frame, gives the same input state and the same pointer events.
#include <string>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct InputEvent {
    enum class Kind {
        Touch,          // id, phase, position
        Key,            // name, on (down)
        Axis,           // name, value (absolute)
        AxisDelta,      // name, value (relative, for the next frame)
        MousePosition,  // position
        ScreenSize,     // position (width, height)
        ReleaseAll,
        Focus,          // on (focused)
        CaptureMouse,
        ReleaseMouse,
        PointerDown,    // id, position: a driven UI pointer (console, scripts)
        PointerMove,
        PointerUp,
    };
    Kind kind = Kind::Touch;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    std::string name;
    bool on = false;
    Vec2 position{0.f};
    float value = 0;
};

// Hears the calls (Input::setTap). Called synchronously from inside the call.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void tapped(const InputEvent& e) = 0;
};

}  // namespace engine
