/*
 * Gathers touches, keys, axes, mouse, focus, pad and gyro readings as they arrive, and turns them
 * into one steady state per frame. The queue and set calls mostly fill queued fields; beginFrame
 * moves these into the fields that the getters read, so answers about keys, axes and touches hold
 * still between two frames. Touches and keys change at most one step per frame, and what comes too
 * early stays queued for the next. The order inside beginFrame matters, since the pad's derived
 * buttons and axes and the two movement axes are computed from keys and axes already applied.
 * Readings that are not finite are dropped before they reach a queue.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "?";
}

// inputDeviceFromName compares against these words, so changing one changes what it accepts.
const char* inputDeviceName(InputDevice d) {
    switch (d) {
        case InputDevice::Touch: return "touch";
        case InputDevice::Mouse: return "mouse";
        case InputDevice::Keyboard: return "keyboard";
        case InputDevice::Pad: return "pad";
    }
    return "?";
}

const char* inputKindName(InputKind k) {
    switch (k) {
        case InputKind::Touch: return "touch";
        case InputKind::MouseKeyboard: return "mouseKeyboard";
        case InputKind::Pad: return "pad";
    }
    return "?";
}

// The match is exact, upper and lower case included; `out` is left as it was when nothing matches.
bool inputDeviceFromName(std::string_view name, InputDevice& out) {
    for (InputDevice d : {InputDevice::Touch, InputDevice::Mouse, InputDevice::Keyboard, InputDevice::Pad})
        if (name == inputDeviceName(d)) {
            out = d;
            return true;
        }
    return false;
}

Input::Input(World& w) : world_(w) {}

namespace {

// Names are lowered byte by byte as the "C" locale does (the game sets no other), without a
// library call per letter.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

// Queued keys and axes are stored under this form, so a lookup has to bring its name to the same
// form first, as holds does.
std::string Input::norm(std::string_view key) {
    if (auto b = padButtonFromName(key)) return std::string(padButtonKey(*b));  // "Joystick a" is "pad a"
    std::string s(key);
    for (char& c : s) c = lower(c);
    return s;
}

namespace {

// The lower-case form of a name for a lookup: in place for the names the game reads every
// frame, a string only for a long one.
class LowerName {
public:
    // view_ points into this object's own buffer or string, so the view must not outlive the
    // object, and a copy would still look at the first one's memory. A name of 40 characters fits
    // the buffer; one of 41 goes to the string.
    explicit LowerName(std::string_view key) {
        if (key.size() > sizeof(buf_)) {
            long_.assign(key);
            for (char& c : long_) c = lower(c);
            view_ = long_;
            return;
        }
        for (size_t i = 0; i < key.size(); ++i) buf_[i] = lower(key[i]);
        view_ = std::string_view(buf_, key.size());
    }
    std::string_view view() const { return view_; }

private:
    char buf_[40];
    std::string long_;
    std::string_view view_;
};

}  // namespace

// `lowered` has to live until the find, since k may still point into it. An older pad name that
// matches no button is looked up as it stands.
bool Input::holds(const NameSet& set, std::string_view key) {
    if (set.empty()) return false;
    LowerName lowered(key);
    std::string_view k = lowered.view();
    // The older pad names read the same keys as the new ones.
    if (k.size() > 9 && k.substr(0, 9) == "joystick ")
        if (auto b = padButtonFromName(k)) k = padButtonKey(*b);
    return set.find(k) != set.end();
}

namespace {
// The length test asks for something after the prefix: "pad a" passes, a bare "pad " does not.
bool isPadKey(std::string_view lowered) { return lowered.size() > 4 && lowered.substr(0, 4) == "pad "; }
bool isMouseKey(std::string_view lowered) { return lowered.size() > 6 && lowered.substr(0, 6) == "mouse "; }
}  // namespace

// Nothing is noted while the world is walking. Otherwise the last device used before beginFrame
// wins.
void Input::used(InputDevice d) {
    if (!world_.walking()) queuedDevice_ = int(d);
}

namespace {
// Coordinates and axis values beyond any screen or stick are clamped here, so that a broken
// driver's reading (or a script's) stays a finite number through every sum and difference the
// game makes of it; nothing a real screen or controller reports comes near the bound.
constexpr float kInputBound = 1e6f;
// A NaN would pass through the clamp unchanged, so callers test for finite values first.
float bounded(float v) { return std::clamp(v, -kInputBound, kInputBound); }
Vec2 bounded(Vec2 v) { return {bounded(v.x), bounded(v.y)}; }
}  // namespace

// Stationary is turned into Moved because applyTouches works out stillness itself and treats
// whatever is not Began or Moved as the end of a touch.
void Input::queueTouch(int id, TouchPhase phase, Vec2 pixels) {
    if (phase == TouchPhase::Stationary) phase = TouchPhase::Moved;
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    pixels = bounded(pixels);
    queuedTouches_.push_back({id, phase, pixels});
    if (phase == TouchPhase::Began || phase == TouchPhase::Moved) {
        // Touches with an id from kFirstBoundKeyTouchId up do not change the active device, nor
        // does the end of any touch.
        if (id == kMouseTouchId) used(InputDevice::Mouse);
        else if (id < kFirstBoundKeyTouchId) used(InputDevice::Touch);
    }
    InputEvent e{InputEvent::Kind::Touch};
    e.id = id;
    e.phase = phase;
    e.position = pixels;
    heard(e);
}

void Input::queueKey(std::string_view key, bool down) {
    if (key.empty()) return;
    queuedKeys_.emplace_back(norm(key), down);
    if (down) {
        const std::string& k = queuedKeys_.back().first;
        // Only a press counts as use of a device; letting go of a key does not switch to it.
        used(isPadKey(k) ? InputDevice::Pad : isMouseKey(k) ? InputDevice::Mouse : InputDevice::Keyboard);
    }
    InputEvent e{InputEvent::Kind::Key};
    e.name = std::string(key);
    e.on = down;
    heard(e);
}

void Input::setAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) return;
    value = bounded(value);
    queuedAxes_.emplace_back(norm(name), value);
    // The dead zone only decides here whether the pad counts as used; the value is queued either
    // way. With a zone of 0.25, a reading of 0.25 does not count and 0.3 does.
    if (padAxisFromName(name) && std::fabs(value) > padDeadZone_) used(InputDevice::Pad);
    InputEvent e{InputEvent::Kind::Axis};
    e.name = std::string(name);
    e.value = value;
    heard(e);
}

void Input::queueAxisDelta(std::string_view name, float delta) {
    if (!std::isfinite(delta)) return;
    delta = bounded(delta);
    std::string key = norm(name);
    if (delta != 0 && isMouseKey(key)) used(InputDevice::Mouse);  // "Mouse X", "Mouse Scroll Wheel"
    // Deltas add up until the next frame, where setAxis lets the last value win: 3 and then -1
    // give 2. The sum is bounded again so that many large deltas cannot grow without end.
    float& sum = queuedDeltas_[std::move(key)];
    sum = bounded(sum + delta);
    InputEvent e{InputEvent::Kind::AxisDelta};
    e.name = std::string(name);
    e.value = delta;
    heard(e);
}

void Input::setMousePosition(Vec2 pixels) {
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    // Only the last position before a frame is kept. The test below compares with the previous
    // call, not with the frame's mouse_, and the very first call counts as use.
    queuedMouse_ = bounded(pixels);
    mouseQueued_ = true;
    // A position the mouse already had is no move (a window reports one as it gains the focus).
    if (!mouseCalled_ || queuedMouse_ != lastMouseCall_) used(InputDevice::Mouse);
    lastMouseCall_ = queuedMouse_;
    mouseCalled_ = true;
    InputEvent e{InputEvent::Kind::MousePosition};
    e.position = queuedMouse_;
    heard(e);
}

void Input::setScreenSize(Vec2 pixels) {
    // A window shrunk to nothing (or a size that is no number) keeps the last real size: the UI
    // and the view always have a screen to lay out on.
    if (!(pixels.x >= 1 && pixels.y >= 1 && pixels.x <= kInputBound && pixels.y <= kInputBound)) return;
    screen_ = pixels;
    InputEvent e{InputEvent::Kind::ScreenSize};
    e.position = pixels;
    heard(e);
}

void Input::releaseAll() {
    // Touches and keys are let go in the next beginFrame; the mouse capture ends at once.
    releaseAll_ = true;
    mouseCaptured_ = false;
    heard(InputEvent{InputEvent::Kind::ReleaseAll});
}

void Input::setMouseCaptureWanted(bool wanted) {
    captureWanted_ = wanted;
    if (!wanted) mouseCaptured_ = false;
}

bool Input::captureMouse() {
    // Capture is taken only while it is wanted, but the call counts as use of the mouse either
    // way.
    if (captureWanted_) mouseCaptured_ = true;
    used(InputDevice::Mouse);
    heard(InputEvent{InputEvent::Kind::CaptureMouse});
    return mouseCaptured_;
}

void Input::releaseMouse() {
    mouseCaptured_ = false;
    heard(InputEvent{InputEvent::Kind::ReleaseMouse});
}

void Input::setFocused(bool focused) {
    // The queued value is 1 or 0 for news and -1 for none. The loss has its own flag, so focus
    // lost and regained between two frames still shows as focusLost_ while focused_ ends up true.
    queuedFocus_ = focused ? 1 : 0;
    if (!focused) queuedFocusLost_ = true;
    InputEvent e{InputEvent::Kind::Focus};
    e.on = focused;
    heard(e);
}

void Input::setPadConnected(bool connected) {
    // Arrival and loss are kept apart from the final state: a pad that drops out and returns
    // within one frame sets both flags, ends up connected, and still has its held buttons
    // released.
    queuedPad_ = connected ? 1 : 0;
    if (connected) queuedPadArrived_ = true;
    else queuedPadLost_ = true;
    InputEvent e{InputEvent::Kind::Pad};
    e.on = connected;
    heard(e);
}

// Takes effect at once. The upper limit of 0.95 leaves some travel at the end of a stick that
// still counts.
void Input::setPadDeadZone(float v) { padDeadZone_ = std::isfinite(v) ? std::clamp(v, 0.f, 0.95f) : kDefaultPadDeadZone; }

void Input::setGyroPresent(bool present) {
    queuedGyroPresent_ = present ? 1 : 0;
    InputEvent e{InputEvent::Kind::GyroPresent};
    e.on = present;
    heard(e);
}

void Input::setGyroRate(Vec3 r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return;
    // The last rate before a frame wins and stays in force on later frames until another arrives
    // or the gyro is reported absent.
    queuedGyro_ = {bounded(r.x), bounded(r.y), bounded(r.z)};
    gyroQueued_ = true;
    InputEvent e{InputEvent::Kind::Gyro};
    e.rate = queuedGyro_;
    heard(e);
}

void Input::setActiveInput(InputDevice d) {
    // Written directly rather than through used(), so this choice is taken even while the world is
    // walking.
    queuedDevice_ = int(d);
    InputEvent e{InputEvent::Kind::Device};
    e.id = int(d);
    heard(e);
}

// The pointer leads into touches_, which beginFrame changes, so it must not be kept across frames.
// A touch that ended is still found during the frame that reports its end.
const Touch* Input::touchById(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Input::getKey(std::string_view key) const { return holds(held_, key); }
bool Input::getKeyDown(std::string_view key) const { return holds(down_, key); }
bool Input::getKeyUp(std::string_view key) const { return holds(up_, key); }

bool isKnownAxisName(std::string_view name) {
    static constexpr std::string_view kAxes[] = {
        "joystick move x", "joystick move y", "joystick look x", "joystick look y",
        "joystick left trigger", "joystick right trigger", "xbox dpad x", "xbox dpad y",
        "mouse x", "mouse y", "mouse scroll wheel", "horizontal", "vertical"};
    if (padAxisFromName(name)) return true;
    LowerName lower(name);
    for (std::string_view a : kAxes)
        if (lower.view() == a) return true;
    return false;
}

// Deltas are looked up before axes. As beginFrame writes "horizontal" and "vertical" among the
// deltas, those two hide any axis set under the same names. A name with no value reads as 0.
float Input::getAxis(std::string_view name) const {
    if (deltas_.empty() && axes_.empty()) return 0.f;
    LowerName lower(name);
    std::string_view n = lower.view();
    if (auto it = deltas_.find(n); it != deltas_.end()) return it->second;
    if (auto it = axes_.find(n); it != axes_.end()) return it->second;
    return 0.f;
}

void Input::applyTouches() {
    // Last frame's ended touches go; the rest start the frame still.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.f);
    }
    // Each cancel carries the position the touch had at the start of the frame, so it is reported
    // with no movement.
    if (releaseAll_)
        for (Touch& t : touches_) queuedTouches_.push_back({t.fingerId, TouchPhase::Canceled, t.position});

    std::vector<QueuedTouch> later;  // events for a touch that already began or ended this frame
    std::vector<int> deferredIds;
    auto find = [&](int id) -> Touch* {
        for (Touch& t : touches_)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    // Movement is measured from here, not from the previous event: a touch at 10 that moves to 14
    // and then to 19 in one frame reports 9, not 5.
    std::vector<std::pair<int, Vec2>> start;  // position at the start of the frame, per id
    for (const Touch& t : touches_) start.emplace_back(t.fingerId, t.position);
    auto startPos = [&](int id, Vec2 fallback) {
        for (auto& [i, p] : start)
            if (i == id) return p;
        return fallback;
    };

    for (const QueuedTouch& q : queuedTouches_) {
        // Once one event of an id is put off, the later ones follow it, which keeps them in order.
        if (std::find(deferredIds.begin(), deferredIds.end(), q.id) != deferredIds.end()) {
            later.push_back(q);
            continue;
        }
        Touch* t = find(q.id);
        if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
            deferredIds.push_back(q.id);  // a new touch with this id: next frame
            later.push_back(q);
            continue;
        }
        if (q.phase == TouchPhase::Began || q.phase == TouchPhase::Moved) {
            // A move for an unknown id starts a touch, and a Began for a known one is handled as a
            // move.
            if (!t) {
                touches_.push_back(Touch{q.id, q.pos, Vec2(0.f), TouchPhase::Began});
                continue;
            }
            // A touch that began this frame keeps its Began phase and zero delta, and only takes
            // the newer position.
            if (t->phase != TouchPhase::Began) {
                t->deltaPosition = q.pos - startPos(q.id, t->position);
                // Moves that lead back to the starting point leave the touch Stationary.
                t->phase = t->deltaPosition == Vec2(0.f) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            t->position = q.pos;
        } else {  // Ended, Canceled
            // The end of a touch that is not known has nothing to report and is dropped.
            if (!t) continue;
            // A tap that starts and ends between two frames thus shows Began in the first frame
            // and Ended in the second.
            if (t->phase == TouchPhase::Began) {  // seen as began for a whole frame first
                deferredIds.push_back(q.id);
                later.push_back(q);
                continue;
            }
            t->deltaPosition = q.pos - startPos(q.id, t->position);
            t->position = q.pos;
            t->phase = q.phase;
        }
    }
    // What was put off now heads the queue, ahead of whatever arrives before the next frame.
    queuedTouches_ = std::move(later);
}

void Input::applyKeys(std::vector<std::string>& changedKeys) {
    // A key changes at most once per frame, so no press is lost: down, up, down between two frames
    // shows as a press, a release and a press over three frames. A down for a held key, or an up
    // for a free one, changes nothing, so repeats from the keyboard raise no new press.
    down_.clear();
    up_.clear();
    if (releaseAll_)
        for (const std::string& k : held_) queuedKeys_.emplace_back(k, false);
    std::vector<std::pair<std::string, bool>> later;
    for (auto& [k, down] : queuedKeys_) {
        if (std::find(changedKeys.begin(), changedKeys.end(), k) != changedKeys.end()) {
            later.emplace_back(k, down);  // a second change this frame waits for the next
            continue;
        }
        bool held = held_.count(k) > 0;
        if (down && !held) {
            held_.insert(k);
            down_.insert(k);
            changedKeys.push_back(k);
            // Escape frees the mouse when its press is applied, not when it is queued.
            if (k == "escape") mouseCaptured_ = false;
        } else if (!down && held) {
            held_.erase(k);
            up_.insert(k);
            changedKeys.push_back(k);
        }
    }
    queuedKeys_ = std::move(later);
}

void Input::applyAxes(std::vector<PadAxis>& changedTriggers) {
    for (auto& [name, v] : queuedAxes_) {
        // Axis values stay from frame to frame until set again. A pad axis is written under its
        // alias too, so both names read the same.
        axes_[name] = v;
        if (auto a = padAxisFromName(name)) {
            axes_[std::string(padAxisAlias(*a))] = v;
            // A trigger is listed whenever a value came in, even an unchanged one; applyPad looks
            // only at those listed.
            if (isPadTrigger(*a)) changedTriggers.push_back(*a);
        }
    }
    queuedAxes_.clear();
}

// Every pad button up (in this frame) and every pad axis at rest, the older ones with them.
void Input::releasePad() {
    // The releases go to the front of the queue. If a returned pad has already sent a press of a
    // held button, the release is applied now and the press next frame; behind it, the press would
    // be ignored as already held and the release would win.
    for (const std::string& k : held_)
        if (isPadKey(k)) queuedKeys_.emplace(queuedKeys_.begin(), k, false);
    // At the front too, so that axis values already in the queue overwrite these zeros.
    for (int i = 0; i < kPadAxisCount; ++i)
        queuedAxes_.emplace(queuedAxes_.begin(), std::string(padAxisKey(PadAxis(i))), 0.f);
    // setAxis can set these two without any direction button, so releasing the buttons alone might
    // not bring them back to 0.
    for (const char* a : {"xbox dpad x", "xbox dpad y"}) queuedAxes_.emplace(queuedAxes_.begin(), a, 0.f);
}

// What follows from this frame's pad keys and axes: the trigger buttons from their axes (past half
// way holds, below two fifths lets go), the trigger axes from their buttons, the direction
// pad's older axes from its buttons.
void Input::applyPad(const std::vector<std::string>& changedKeys, const std::vector<PadAxis>& changedTriggers) {
    auto changed = [&](std::string_view k) {
        return std::find(changedKeys.begin(), changedKeys.end(), k) != changedKeys.end();
    };
    for (PadAxis a : {PadAxis::LeftTrigger, PadAxis::RightTrigger}) {
        // Views, not strings: this runs every frame, and the names are past a string's own buffer.
        const std::string_view key = padButtonKey(a == PadAxis::LeftTrigger ? PadButton::LeftTrigger : PadButton::RightTrigger);
        const std::string_view axis = padAxisKey(a);
        // A button changed by name this frame takes precedence over an axis value that came with
        // it.
        if (changed(key)) {  // the button by name: the axis follows
            const float v = held_.count(key) ? 1.f : 0.f;
            axes_[std::string(axis)] = v;
            axes_[std::string(padAxisAlias(a))] = v;
            continue;
        }
        if (std::find(changedTriggers.begin(), changedTriggers.end(), a) == changedTriggers.end()) continue;
        const float v = axes_[std::string(axis)];
        const bool held = held_.count(key) > 0;
        // The gap between the two limits stops a trigger resting near half way from flickering:
        // 0.5 presses, 0.45 keeps it held, 0.39 lets go.
        if (!held && v >= 0.5f) {
            held_.emplace(key);
            down_.emplace(key);
        } else if (held && v < 0.4f) {
            // Erased through find because the key is a view; `held` has just shown that the entry
            // exists.
            held_.erase(held_.find(key));
            up_.emplace(key);
        }
    }
    const PadButton dpad[] = {PadButton::DPadUp, PadButton::DPadDown, PadButton::DPadLeft, PadButton::DPadRight};
    // Without a change of a direction button, values given through setAxis are left standing.
    if (std::any_of(std::begin(dpad), std::end(dpad), [&](PadButton b) { return changed(padButtonKey(b)); })) {
        auto held = [&](PadButton b) { return held_.count(std::string(padButtonKey(b))) ? 1.f : 0.f; };
        // Opposite buttons held together cancel out to 0; right and up are the positive
        // directions.
        axes_["xbox dpad x"] = held(PadButton::DPadRight) - held(PadButton::DPadLeft);
        axes_["xbox dpad y"] = held(PadButton::DPadUp) - held(PadButton::DPadDown);
    }
}

void Input::beginFrame(World&) {
    padLost_ = std::exchange(queuedPadLost_, false);
    padArrived_ = std::exchange(queuedPadArrived_, false);
    if (queuedPad_ >= 0) padConnected_ = queuedPad_ == 1;
    queuedPad_ = -1;
    // releasePad only fills the queues, so it has to run before applyKeys and applyAxes empty
    // them.
    if (padLost_) releasePad();

    applyTouches();
    std::vector<std::string> changedKeys;
    applyKeys(changedKeys);
    // Cleared only now because both applyTouches and applyKeys read it.
    releaseAll_ = false;
    std::vector<PadAxis> changedTriggers;
    applyAxes(changedTriggers);
    applyPad(changedKeys, changedTriggers);
    // Deltas last one frame. The clear that follows is needed because a moved-from map may hold
    // anything.
    deltas_ = std::move(queuedDeltas_);
    queuedDeltas_.clear();
    if (mouseQueued_) mouse_ = queuedMouse_;
    mouseQueued_ = false;
    if (queuedFocus_ >= 0) focused_ = queuedFocus_ == 1;
    focusLost_ = std::exchange(queuedFocusLost_, false);
    queuedFocus_ = -1;

    // Read before device_ changes, as the switch is judged by comparing the kind before and after,
    // not the device.
    const InputKind kindBefore = activeInput();
    if (queuedDevice_ >= 0) device_ = InputDevice(queuedDevice_);
    queuedDevice_ = -1;
    kindChanged_ = activeInput() != kindBefore;

    if (queuedGyroPresent_ >= 0) gyroPresent_ = queuedGyroPresent_ == 1;
    queuedGyroPresent_ = -1;
    if (gyroQueued_) gyroRate_ = queuedGyro_;
    gyroQueued_ = false;
    // Comes after the new rate is taken, so a rate queued for an absent gyro never shows.
    if (!gyroPresent_) gyroRate_ = Vec3(0.f);

    auto key = [&](std::string_view k) { return held_.count(k) ? 1.f : 0.f; };
    // Opposite keys cancel, and doubled ones are cut by the clamp below: "d" with "right" gives 2,
    // read as 1, while "d" with the stick at -0.4 gives 0.6.
    float h = key("d") + key("right") - key("a") - key("left");
    float v = key("w") + key("up") - key("s") - key("down");
    auto stick = [&](std::string_view a) {
        auto it = axes_.find(a);
        return it == axes_.end() ? 0.f : it->second;
    };
    // Has to follow the replacement of deltas_, which would otherwise wipe both values.
    deltas_["horizontal"] = std::clamp(h + stick("joystick move x"), -1.f, 1.f);
    deltas_["vertical"] = std::clamp(v + stick("joystick move y"), -1.f, 1.f);
    // Raised last, so that whoever listens finds the whole frame's input in place.
    if (kindChanged_) activeInputSwitched.raise();
}

}  // namespace engine
