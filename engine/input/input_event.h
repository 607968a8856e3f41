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
        Pad,            // on (a pad is connected; off: the last one or one of several went)
        GyroPresent,    // on (a gyroscope gives turn rates)
        Gyro,           // rate (degrees a second, in the screen's axes)
        Device,         // id (an InputDevice: the input in use, as a driver guesses it at the start)
    };
    Kind kind = Kind::Touch;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    std::string name;
    bool on = false;
    Vec2 position{0.f};
    float value = 0;
    Vec3 rate{0.f};
};

// Hears the calls (Input::setTap). Called synchronously from inside the call.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void tapped(const InputEvent& e) = 0;
};

}  // namespace engine
