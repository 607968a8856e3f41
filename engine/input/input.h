#pragma once
// Input state of one frame: touches, keys, named axes and the mouse. Platform drivers (the SDL
// window, the console, tests) queue events; the input system applies them at the start of the
// next frame (beginFrame), so every event is seen by a whole frame in the documented order, and
// the state of a frame stays readable until the next frame begins.
// On desktops the mouse acts as a touch (id kMouseTouchId) for the UI and drag-to-look.
//
// Touches, per frame: a new touch is Began on its first frame; afterwards Moved when its position
// changed since the previous frame, else Stationary; an ending touch is Ended (or Canceled) for
// one frame, then removed. deltaPosition is the movement since the previous frame. A touch that
// begins and ends within one frame's events still shows Began, then Ended on the next frame.
// Touches are kept in the order they began.
//
// Keys are named as the SDL driver names them ("Escape", "W", "Space", "Left Shift", "Return",
// "Mouse 0" for the left button); names compare case-insensitively. getKeyDown and getKeyUp are
// true only in the frame the key went down or up; a press and release within one frame is seen
// as down in that frame and up in the next.
//
// Focus: drivers report when the window loses or regains the focus, or the app goes to the
// background and back (setFocused); like every event it applies at the next frame. focusLost()
// is true in the frame a loss arrived, even when the focus came back within the same events (a
// phone that returns from the background reports both at once).
//
// Mouse capture (desktops): the game says whether a view wants the mouse for looking
// (setMouseCaptureWanted: while a player can look and the game is not paused). While it is
// wanted, a click on the view captures the mouse (the window driver calls captureMouse; the
// capturing click itself reaches nothing). Escape going down, losing the window's focus, or the
// game no longer wanting it releases the capture. A captured mouse is no touch and no pointer:
// its motion comes as the relative axes "Mouse X"/"Mouse Y" in counts, its buttons as the keys
// "Mouse 0".."Mouse 2". Headless drivers (tests, the console) capture and release the same way.
//
// Recording: a tap (setTap) hears every call a driver makes on the queueing side below, as it
// is made and with the values the input keeps (a touch with a non-finite coordinate is dropped
// before the tap, one beyond the screen is heard where it was clamped); the UI's driven pointer
// calls reach the same tap (event_system.h). The state's own doings (a release by Escape, the
// game no longer wanting the mouse) are not calls and are not heard: a replay of the calls
// reproduces them.
//
// Axes: absolute ones (the pad's, pad.h; the older "Joystick Move X/Y", "Joystick Look X/Y",
// "Joystick Left/Right Trigger", "Xbox Dpad X/Y") hold the last value set; relative ones ("Mouse
// Scroll Wheel", "Mouse X", "Mouse Y") are the sum of this frame's deltas and read 0 on a frame
// without events. "Horizontal" and "Vertical" combine the arrow keys / WASD with "Joystick Move
// X/Y", clamped to [-1, 1]. Unknown axes read 0.
//
// Pads (pad.h names the buttons and axes): buttons are keys, sticks and triggers axes. Setting a
// pad axis sets the older axis that follows it too ("Pad Left X" also sets "Joystick Move X"),
// and a change of the direction pad's buttons sets "Xbox Dpad X/Y" (right/up 1, left/down -1);
// the older axes may still be set by themselves (the window driver sets "Joystick Move X/Y" from
// the arrow keys and WASD), the last value set counts. A trigger axis past half way holds its
// button ("Pad Left Trigger"), and the button pressed by name pulls the axis fully. The driver
// says when pads come and go (setPadConnected): padLost() is true in the frame a pad went (even
// when another is still there, or it came back within the same events) — the game pauses on it —
// and then every pad button is released and every pad axis (with the older ones that follow
// them, and "Xbox Dpad X/Y") reads 0. A pad plugged in is simply used: its buttons and axes work
// from its first event on.
//
// Active input: the kind of input the player used last, readable every frame. A touch (a finger
// going down or moving), the mouse (moved, a button, the wheel, captured) or a key of the
// keyboard, and a pad (a button, a stick or trigger past the pad's dead zone) each switch it,
// the last use before the frame winning; activeInputChanged() is true in the frame it switched.
// lastDevice() tells the mouse from the keyboard (the UI shows its focus for keys, not for the
// mouse). Only a player's input switches it: the game's own calls (made while the world steps),
// the touches of bound keys (kFirstBoundKeyTouchId and up), key releases and the older
// "Joystick Move/Look" axes (the window sets them from the keyboard) switch nothing. It starts as
// touch; a driver that knows better says so (setActiveInput, heard like the rest). A replay of
// the calls switches it the same way.
//
// Gyroscope: a driver reports whether there is one (setGyroPresent) and its turn rate
// (setGyroRate, degrees a second in the screen's axes, motion.h), which holds until the next;
// the game says whether it wants rates (setGyroWanted), so the drivers keep sensors off unless
// it does. With no gyroscope the rate reads 0.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input_event.h"
#include "engine/input/pad.h"

namespace engine {

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};       // pixels, origin bottom-left, like the UI
    Vec2 deltaPosition{0.f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

inline constexpr int kMouseTouchId = -1;
// Pointer ids the engine makes up itself, in ranges apart from each other and from real fingers
// (0, 1, 2, ... as they land): a window's bound keys press with ids kFirstBoundKeyTouchId and
// up (kBoundKeyTouchIds of them, reused in turn); console clicks and presses from
// kFirstConsolePointerId up.
inline constexpr int kFirstBoundKeyTouchId = 1000;
inline constexpr int kBoundKeyTouchIds = 1000;
inline constexpr int kFirstConsolePointerId = 1000000;
// The pointer of the UI focus's choices (focus.h), apart from all of the above.
inline constexpr int kFocusPointerId = kFirstConsolePointerId - 1;

const char* touchPhaseName(TouchPhase p);  // "began", "moved", "stationary", "ended", "canceled"

// What the player used last (see above). The kinds are what the game shows controls for.
enum class InputDevice { Touch, Mouse, Keyboard, Pad };
enum class InputKind { Touch, MouseKeyboard, Pad };
inline InputKind kindOf(InputDevice d) {
    return d == InputDevice::Touch ? InputKind::Touch : d == InputDevice::Pad ? InputKind::Pad : InputKind::MouseKeyboard;
}
const char* inputDeviceName(InputDevice d);  // "touch", "mouse", "keyboard", "pad"
const char* inputKindName(InputKind k);      // "touch", "mouseKeyboard", "pad"
bool inputDeviceFromName(std::string_view name, InputDevice& out);

// A pad's stick or trigger counts as used past this (and game code may read it as its dead zone).
inline constexpr float kDefaultPadDeadZone = 0.25f;

class Input : public System {
public:
    explicit Input(World& w);

    // --- queueing (drivers, console, tests) ---
    // Phases to queue: Began, Moved, Ended or Canceled (Stationary is derived). A Moved for an
    // unknown id begins it; an Ended for an unknown id is ignored.
    void queueTouch(int id, TouchPhase phase, Vec2 pixels);
    void queueKey(std::string_view key, bool down);
    void setAxis(std::string_view name, float value);         // absolute axis, from the next frame on
    void queueAxisDelta(std::string_view name, float delta);  // relative axis, for the next frame
    void setMousePosition(Vec2 pixels);
    void setScreenSize(Vec2 pixels);
    // Releases every key and ends every touch on the next frame, and releases the mouse now
    // (window focus lost).
    void releaseAll();
    void setFocused(bool focused);
    // A pad came (true) or went (false); see above.
    void setPadConnected(bool connected);
    void setGyroPresent(bool present);
    void setGyroRate(Vec3 degreesPerSecond);  // non-finite readings are dropped
    // The input in use, as a driver judges it before any use (a desktop: the keyboard).
    void setActiveInput(InputDevice d);
    // Mouse capture (see above). captureMouse captures only while it is wanted; it answers
    // whether the mouse is captured afterwards.
    void setMouseCaptureWanted(bool wanted);
    bool captureMouse();
    void releaseMouse();
    // The tap that hears the calls above (null: none). Not owned; clear it before it goes.
    void setTap(InputTap* tap) { tap_ = tap; }
    InputTap* tap() const { return tap_; }

    // --- reading (game code) ---
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    const Touch* touch(int index) const { return index >= 0 && index < touchCount() ? &touches_[size_t(index)] : nullptr; }
    const Touch* touchById(int fingerId) const;
    bool getKey(std::string_view key) const;      // held
    bool getKeyDown(std::string_view key) const;  // went down this frame
    bool getKeyUp(std::string_view key) const;    // went up this frame
    bool anyKey() const { return !held_.empty(); }
    float getAxis(std::string_view name) const;   // 0 for an unknown axis
    Vec2 mousePosition() const { return mouse_; }
    bool mouseCaptureWanted() const { return captureWanted_; }
    bool mouseCaptured() const { return mouseCaptured_; }
    Vec2 screenSize() const { return screen_; }
    bool focused() const { return focused_; }      // true until a driver reports a loss
    bool focusLost() const { return focusLost_; }  // a loss arrived for this frame

    InputKind activeInput() const { return kindOf(device_); }
    InputDevice lastDevice() const { return device_; }
    bool activeInputChanged() const { return kindChanged_; }  // switched in this frame
    // Raised as the frame's input is taken when the active input switched, before the UI hears
    // the frame's pointers: controls shown for the new input take its first touch.
    Event<> activeInputSwitched;
    bool padConnected() const { return padConnected_; }
    bool padArrived() const { return padArrived_; }  // a pad came in this frame
    bool padLost() const { return padLost_; }        // a pad went in this frame
    // The pad's dead zone for telling its use (kDefaultPadDeadZone; clamped to 0..0.95).
    void setPadDeadZone(float v);
    float padDeadZone() const { return padDeadZone_; }
    bool hasGyro() const { return gyroPresent_; }
    Vec3 gyroRate() const { return gyroPresent_ ? gyroRate_ : Vec3(0.f); }  // degrees a second, screen axes
    // The game wants turn rates now (the drivers turn the sensors on); not a call a replay needs.
    void setGyroWanted(bool wanted) { gyroWanted_ = wanted; }
    bool gyroWanted() const { return gyroWanted_; }

    void beginFrame(World&) override;

private:
    struct QueuedTouch {
        int id;
        TouchPhase phase;
        Vec2 pos;
    };
    static std::string norm(std::string_view key);
    // Name lookups without a copy of the name: string views hash like strings.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
    using NameMap = std::unordered_map<std::string, float, NameHash, std::equal_to<>>;
    static bool holds(const NameSet& set, std::string_view key);
    void heard(const InputEvent& e) {
        if (tap_) tap_->tapped(e);
    }
    void applyTouches();
    void applyKeys(std::vector<std::string>& changedKeys);
    void applyAxes(std::vector<PadAxis>& changedTriggers);
    void applyPad(const std::vector<std::string>& changedKeys, const std::vector<PadAxis>& changedTriggers);
    void releasePad();
    void used(InputDevice d);  // a player's use, heard at the call

    std::vector<QueuedTouch> queuedTouches_;
    std::vector<std::pair<std::string, bool>> queuedKeys_;
    std::vector<std::pair<std::string, float>> queuedAxes_;
    NameMap queuedDeltas_;
    Vec2 queuedMouse_{0.f};
    bool mouseQueued_ = false;
    bool releaseAll_ = false;

    std::vector<Touch> touches_;
    NameSet held_, down_, up_;
    NameMap axes_;    // absolute axes
    NameMap deltas_;  // relative axes of this frame
    Vec2 mouse_{0.f};
    Vec2 screen_{1280.f, 720.f};
    int queuedFocus_ = -1;  // -1 none, else the last reported state
    bool queuedFocusLost_ = false;
    bool focused_ = true;
    bool focusLost_ = false;
    bool captureWanted_ = false;
    bool mouseCaptured_ = false;
    InputTap* tap_ = nullptr;

    World& world_;
    int queuedDevice_ = -1;  // the last use since the frame began, else -1
    InputDevice device_ = InputDevice::Touch;
    bool kindChanged_ = false;
    Vec2 lastMouseCall_{0.f};
    bool mouseCalled_ = false;
    int queuedPad_ = -1;  // -1 none, else the last reported state
    bool queuedPadLost_ = false, queuedPadArrived_ = false;
    bool padConnected_ = false, padArrived_ = false, padLost_ = false;
    float padDeadZone_ = kDefaultPadDeadZone;
    int queuedGyroPresent_ = -1;
    bool gyroQueued_ = false;
    Vec3 queuedGyro_{0.f};
    bool gyroPresent_ = false, gyroWanted_ = false;
    Vec3 gyroRate_{0.f};
};

// Maps one SDL event (an SDL_Event*, passed as const void* so this header needs no SDL) onto
// the input's queues: keys, mouse (as the touch kMouseTouchId and the keys "Mouse 0..2"), wheel,
// fingers, game controllers (opened on connection, closed on removal, reported with
// setPadConnected; their buttons and axes by the names of pad.h), gyroscope readings (summed for
// pollSdlSensors, motion.h) and window size. Android's back key is Escape.
void feedSdlEvent(Input& input, const void* sdlEvent);
// The pad.h name of SDL's game controller button number ("Pad A" for SDL_CONTROLLER_BUTTON_A);
// empty for a number SDL has no such button for.
std::string_view sdlPadButtonName(int sdlButton);

// Whether `name` is an axis the input has (case-insensitively): the pad's (pad.h), the older
// ones that follow them, "Xbox Dpad X/Y", "Mouse X", "Mouse Y", "Mouse Scroll Wheel",
// "Horizontal" and "Vertical". Bindings check their axis names with it, as they check keys with
// isKnownKeyName.
bool isKnownAxisName(std::string_view name);

// Whether `key` is a name the SDL driver can produce (case-insensitively): a keyboard key as SDL
// names it, "Mouse 0" to "Mouse 2", a pad's button (pad.h: "Pad A", or the older "Joystick a").
// Scripts and bindings check their key names with it, so a typo is an error, not a dead key.
bool isKnownKeyName(std::string_view key);

}  // namespace engine
