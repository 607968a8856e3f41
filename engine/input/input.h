#pragma once
// Input state of one frame: touches, keys, named axes and the mouse. Platform drivers (the SDL
// window, the console, tests) queue events; the input system applies them at the start of the
// next frame (beginFrame), so every event is seen by a whole frame in the documented order.
// On desktops the mouse acts as a touch (id kMouseTouchId) for the UI and drag-to-look.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};       // pixels, origin bottom-left, like the UI
    Vec2 deltaPosition{0.f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

inline constexpr int kMouseTouchId = -1;

class Input : public System {
public:
    explicit Input(World& w);

    // --- queueing (drivers, console, tests) ---
    void queueTouch(int id, TouchPhase phase, Vec2 pixels);
    void queueKey(std::string_view key, bool down);  // key names: "Escape", "W", "Space", "Left Shift", ...
    void setAxis(std::string_view name, float value);  // "Horizontal", "Mouse Scroll Wheel", ...
    void setMousePosition(Vec2 pixels);
    void setScreenSize(Vec2 pixels);

    // --- reading (game code) ---
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    bool getKey(std::string_view key) const;      // held
    bool getKeyDown(std::string_view key) const;  // went down this frame
    bool getKeyUp(std::string_view key) const;    // went up this frame
    float getAxis(std::string_view name) const;   // 0 for an unknown axis
    Vec2 mousePosition() const { return mouse_; }
    Vec2 screenSize() const { return screen_; }

    void beginFrame(World&) override;

private:
    struct QueuedTouch {
        int id;
        TouchPhase phase;
        Vec2 pos;
    };
    std::vector<QueuedTouch> queuedTouches_;
    std::vector<std::pair<std::string, bool>> queuedKeys_;
    std::vector<Touch> touches_;
    std::unordered_map<std::string, bool> held_, down_, up_;
    std::unordered_map<std::string, float> axes_;
    Vec2 mouse_{0.f};
    Vec2 screen_{1280.f, 720.f};
};

}  // namespace engine
