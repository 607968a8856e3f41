// SDL2 events onto the engine's input queues. Only this file sees SDL's input types.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>
#include <string>
#include <unordered_map>

#include "engine/input/input.h"
#include "engine/input/motion.h"

namespace engine {

namespace {

// SDL counts y down from the top of the window, the engine up from the bottom: in a window 720
// high, y 700 becomes 20. The height is the one last given by the size event in feedSdlEvent.
Vec2 toPixels(const Input& in, int x, int y) { return {float(x), in.screenSize().y - float(y)}; }

// A Sint16 reaches one further down than up: -32768 / 32767 is just under -1, and the clamp brings
// it back to -1.
float stickValue(Sint16 v) { return std::clamp(float(v) / 32767.f, -1.f, 1.f); }

// SDL finger ids are large and platform-made; touches get the smallest free small number.
std::unordered_map<SDL_FingerID, int>& fingerIds() {
    // An entry lives from its finger's down event to its up event.
    static std::unordered_map<SDL_FingerID, int> ids;
    return ids;
}
// With `create` a new finger gets a number; without it an unknown finger gives -2, and the callers
// drop negative ones. If fingers 0, 1 and 2 are down and 1 lifts, the next finger down gets 1
// again.
int fingerIndex(SDL_FingerID f, bool create) {
    auto& ids = fingerIds();
    if (auto it = ids.find(f); it != ids.end()) return it->second;
    if (!create) return -2;
    int n = 0;
    while (std::any_of(ids.begin(), ids.end(), [&](const auto& kv) { return kv.second == n; })) ++n;
    // Stored only after the search: an entry made earlier would start at 0 and count as taken.
    ids[f] = n;
    return n;
}

// The pads SDL has open (by instance id), and the gyroscope readings of this frame, summed for
// pollSdlSensors.
struct Pads {
    // Instance ids stay with a pad while it is connected; device indices shift as pads come and
    // go.
    std::vector<SDL_JoystickID> open;
    bool sensorsOn = false;          // the open pads' gyroscopes are on
    SDL_Sensor* device = nullptr;    // the device's own gyroscope, open while wanted
    // -1 while no gyroscope has been found. It is kept apart from `device`, which is set only
    // while the sensor is open.
    SDL_SensorID deviceId = -1;
    Vec3 padSum{0.f}, deviceSum{0.f};
    // The sums are divided by these counts in pollSdlSensors, which then clears both, so they
    // cover the time between two polls.
    int padSamples = 0, deviceSamples = 0;
    // What the last look for a gyroscope found: 1 for one, 0 for none, -1 to look again at the
    // next poll.
    int presentReported = -1;
    bool rateGiven = false;          // a rate other than 0 was given since the sensors went on
};
// One state shared by feedSdlEvent, which fills it, and pollSdlSensors, which uses it up. No lock
// guards it, so the two must not run at the same time.
Pads& pads() {
    static Pads p;
    return p;
}

// Nothing for a button without a PadButton, and the caller drops the event. LeftTrigger and
// RightTrigger do not come from here, since SDL reports the triggers as axes.
std::optional<PadButton> padButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        case SDL_CONTROLLER_BUTTON_MISC1: return PadButton::Misc;
        case SDL_CONTROLLER_BUTTON_PADDLE1: return PadButton::Paddle1;
        case SDL_CONTROLLER_BUTTON_PADDLE2: return PadButton::Paddle2;
        case SDL_CONTROLLER_BUTTON_PADDLE3: return PadButton::Paddle3;
        case SDL_CONTROLLER_BUTTON_PADDLE4: return PadButton::Paddle4;
        case SDL_CONTROLLER_BUTTON_TOUCHPAD: return PadButton::Touchpad;
        default: return std::nullopt;
    }
}

// Maps the axis alone: the sign of the two stick Y axes is turned where the event is handled.
std::optional<PadAxis> padAxis(Uint8 sdlAxis) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

// SDL gives gyroscope rates in radians per second; they are summed here in degrees.
constexpr float kDegreesPerRadian = 57.29577951308232f;

// The display's turn from the device's natural (portrait) orientation, counter-clockwise.
int screenAngle() {
    // Without SDL's video there is no display to ask, so the device counts as held in its natural
    // orientation, as it does when the orientation is unknown.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    switch (SDL_GetDisplayOrientation(0)) {
        case SDL_ORIENTATION_LANDSCAPE: return 90;  // its right side up
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: return 180;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return 270;
        default: return 0;
    }
}

// The engine's order is left, right, middle, while SDL numbers the middle button before the right.
// Other buttons give null, which a caller must test for.
const char* mouseKey(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return "Mouse 0";
        case SDL_BUTTON_RIGHT: return "Mouse 1";
        case SDL_BUTTON_MIDDLE: return "Mouse 2";
        default: return nullptr;
    }
}

}  // namespace

std::string_view sdlPadButtonName(int sdlButton) {
    // Checked before the narrowing to Uint8: 256 would wrap to 0, which is SDL's A button.
    if (sdlButton < 0 || sdlButton > 255) return {};
    auto b = padButton(Uint8(sdlButton));
    return b ? padButtonName(*b) : std::string_view();
}

// Tries SDL's key names, then the three mouse buttons, then the pad's names. The copy gives SDL
// the terminating zero that a string_view need not have.
bool isKnownKeyName(std::string_view key) {
    std::string k(key);
    if (k.empty()) return false;
    if (SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN) return true;
    for (Uint8 b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
        if (SDL_strcasecmp(k.c_str(), mouseKey(b)) == 0) return true;
    return padButtonFromName(key).has_value();
}

// `event` must point to an SDL_Event; it is passed as void so that callers' headers need no SDL
// type. Null is ignored, and so are event types without a case.
void feedSdlEvent(Input& in, const void* event) {
    if (!event) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends further down events marked as repeats; dropping them leaves one
            // press for each time it goes down.
            if (e.key.repeat) break;
            SDL_Keycode sym = e.key.keysym.sym;
            // Android's back button acts as Escape. SDL gives an empty name for a key it cannot
            // name, and such a key is skipped.
            std::string name = sym == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(sym);
            if (!name.empty()) in.queueKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            Vec2 p = toPixels(in, e.motion.x, e.motion.y);
            in.setMousePosition(p);
            in.queueAxisDelta("Mouse X", float(e.motion.xrel));
            in.queueAxisDelta("Mouse Y", -float(e.motion.yrel));  // negated as a float: -INT_MIN is no int
            // While the left button is held the mouse also acts as a finger: its press begins the
            // touch, motion moves it and the release ends it, all under kMouseTouchId.
            if (e.motion.state & SDL_BUTTON_LMASK) in.queueTouch(kMouseTouchId, TouchPhase::Moved, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (const char* k = mouseKey(e.button.button)) in.queueKey(k, down);
            if (e.button.button == SDL_BUTTON_LEFT) {
                Vec2 p = toPixels(in, e.button.x, e.button.y);
                in.setMousePosition(p);
                in.queueTouch(kMouseTouchId, down ? TouchPhase::Began : TouchPhase::Ended, p);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports its values with the sign turned, so turning it back gives
            // one direction for both: -2 flipped becomes 2, then 0.2.
            float y = float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
            in.queueAxisDelta("Mouse Scroll Wheel", y * 0.1f);  // one notch is 0.1
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is mapped above
            // Finger positions are fractions of the window from its top left: (0.25, 0.25) in a
            // window of 1280 by 720 is pixel (320, 540).
            Vec2 p{e.tfinger.x * in.screenSize().x, (1.f - e.tfinger.y) * in.screenSize().y};
            if (e.type == SDL_FINGERDOWN) {
                in.queueTouch(fingerIndex(e.tfinger.fingerId, true), TouchPhase::Began, p);
            } else if (e.type == SDL_FINGERMOTION) {
                // A finger whose down event was not seen here has no number, so its motion is
                // dropped rather than moving a touch that did not begin.
                int id = fingerIndex(e.tfinger.fingerId, false);
                if (id >= 0) in.queueTouch(id, TouchPhase::Moved, p);
            } else {
                int id = fingerIndex(e.tfinger.fingerId, false);
                if (id >= 0) in.queueTouch(id, TouchPhase::Ended, p);
                // Forgotten only after the end is queued, since the lookup above needs the entry;
                // from here on its number is free for the next finger.
                fingerIds().erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // SDL reports the pads already there at its start too; one opened twice stays one.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
            // In this event `which` is a device index, while in the removal event it is an
            // instance id; hence the lookup before comparing with the open pads.
            Pads& p = pads();
            if (id < 0 || std::find(p.open.begin(), p.open.end(), id) != p.open.end()) break;
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) break;
            p.open.push_back(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)));
            // A pad that joins while the gyroscopes are on is switched on here, because
            // pollSdlSensors switches them only when the wish for them changes.
            if (p.sensorsOn && SDL_GameControllerHasSensor(c, SDL_SENSOR_GYRO))
                SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_GYRO, SDL_TRUE);
            p.presentReported = -1;  // looked at again by the next poll
            in.setPadConnected(true);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            Pads& p = pads();
            // Only pads opened above are in the list, so the removal of another one changes
            // nothing.
            auto it = std::find(p.open.begin(), p.open.end(), e.cdevice.which);
            if (it == p.open.end()) break;
            p.open.erase(it);
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
            p.presentReported = -1;
            // A pad that goes takes its held buttons with it: every pad's input starts again.
            in.setPadConnected(false);
            // With two pads and one unplugged, the input is told false and then true: everything
            // held is dropped, and the pad that stays counts as connected.
            if (!p.open.empty()) in.setPadConnected(true);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = stickValue(e.caxis.value);
            if (auto a = padAxis(e.caxis.axis)) {
                // SDL's sticks are positive downwards: a stick pushed fully up reads -32768, is
                // clamped to -1 and becomes 1 here. Triggers keep their sign.
                if (*a == PadAxis::LeftY || *a == PadAxis::RightY) v = -v;  // up is positive
                in.setAxis(padAxisName(*a), v);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = padButton(e.cbutton.button)) in.queueKey(padButtonName(*b), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor == SDL_SENSOR_GYRO) {
                Pads& p = pads();
                // Several readings can arrive between two polls, so they are summed here and
                // averaged there. The readings of all open pads go into the same sum.
                p.padSum += Vec3(e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]) * kDegreesPerRadian;
                ++p.padSamples;
            }
            break;
        case SDL_SENSORUPDATE: {
            Pads& p = pads();
            // Drops readings of other sensors, and those still queued after the device's gyroscope
            // was closed.
            if (!p.device || e.sensor.which != p.deviceId) break;
            const Vec3 device = Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) * kDegreesPerRadian;
            // Each reading is turned by the display's angle as it is handled, so a sum may span a
            // turn of the screen.
            p.deviceSum += deviceRateToScreen(device, screenAngle());
            ++p.deviceSamples;
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                in.setScreenSize({float(e.window.data1), float(e.window.data2)});
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A key let go while another window has the focus sends no up event here, so
                // without this it would stay held.
                in.releaseAll();
                in.setFocused(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                in.setFocused(true);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:  // a phone app sent to the background
            in.releaseAll();
            in.setFocused(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            in.setFocused(true);
            break;
        default: break;
    }
}

namespace {

// The device's own gyroscope, if it has one (phones: SDL's sensor subsystem).
SDL_SensorID findDeviceGyro() {
    // Without the sensor subsystem the answer is the same as for a device without a gyroscope.
    // With several, the first one is taken.
    if (!SDL_WasInit(SDL_INIT_SENSOR)) return -1;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_GYRO) return SDL_SensorGetDeviceInstanceID(i);
    return -1;
}

bool anyPadGyro(const Pads& p) {
    for (SDL_JoystickID id : p.open)
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id); c && SDL_GameControllerHasSensor(c, SDL_SENSOR_GYRO))
            return true;
    return false;
}

// Switches the gyroscopes of all open pads that have one, and opens or closes the device's own.
// SDL opens a sensor by index, so the index is looked up again from the instance id.
void switchSensors(Pads& p, bool on) {
    for (SDL_JoystickID id : p.open)
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id); c && SDL_GameControllerHasSensor(c, SDL_SENSOR_GYRO))
            SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_GYRO, on ? SDL_TRUE : SDL_FALSE);
    if (on && !p.device && p.deviceId >= 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceInstanceID(i) == p.deviceId) p.device = SDL_SensorOpen(i);
    } else if (!on && p.device) {
        SDL_SensorClose(p.device);
        p.device = nullptr;
    }
    // Set even if the device's sensor did not open, so the poll does not try again each frame.
    p.sensorsOn = on;
}

}  // namespace

// Hands the input one averaged turn rate for the readings fed since the last call, so it belongs
// after the frame's events. It first settles whether there is a gyroscope, then switches the
// sensors to match the input's wish.
void pollSdlSensors(Input& in) {
    Pads& p = pads();
    // The search runs at the first poll and after a pad has come or gone, not each frame.
    if (p.presentReported < 0) {
        p.deviceId = findDeviceGyro();
        const bool present = p.deviceId >= 0 || anyPadGyro(p);
        p.presentReported = present ? 1 : 0;
        if (present != in.hasGyro()) in.setGyroPresent(present);
    }
    const bool want = in.gyroWanted() && p.presentReported == 1;
    if (want != p.sensorsOn) {
        switchSensors(p, want);
        if (!want && p.rateGiven) in.setGyroRate(Vec3(0.f));  // no stale turn once they are off
        // Cleared at each switch, so the closing zero is sent only if a rate was given during that
        // stretch.
        p.rateGiven = false;
    }
    if (want) {
        // The pad's readings win while the pad is the active input; otherwise the device's do,
        // with the pad's as a fallback. With 4 pad and 2 device readings and the mouse active, the
        // rate is the device sum divided by 2.
        const bool padFirst = in.activeInput() == InputKind::Pad && p.padSamples > 0;
        Vec3 rate{0.f};
        bool any = true;
        if (padFirst || (p.deviceSamples == 0 && p.padSamples > 0)) rate = p.padSum / float(p.padSamples);
        else if (p.deviceSamples > 0) rate = p.deviceSum / float(p.deviceSamples);
        else any = false;
        // Without a reading since the last poll no rate is set, not even zero: a sensor slower
        // than the frames would otherwise make the turn stutter.
        if (any) {
            in.setGyroRate(rate);
            p.rateGiven = true;
        }
    }
    // Cleared even when no rate is wanted, so late readings do not leak into the next time the
    // sensors are on.
    p.padSum = p.deviceSum = Vec3(0.f);
    p.padSamples = p.deviceSamples = 0;
}

}  // namespace engine
