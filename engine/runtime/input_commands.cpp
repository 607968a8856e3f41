#include "engine/runtime/input_commands.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/console.h"

namespace engine {

namespace {

// Reads a required finite number. A missing field, null and a string all fail with the same
// message, and the output then keeps its old value.
bool number(const Json& req, const char* field, double& out, std::string& error) {
    auto it = req.find(field);
    if (it == req.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string("missing or non-numeric field '") + field + "'";
        return false;
    }
    out = it->get<double>();
    return true;
}

Json vec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

std::string padAxisList() {
    std::string list;
    for (int i = 0; i < kPadAxisCount; ++i) list += (i ? ", \"" : "\"") + std::string(padAxisName(PadAxis(i))) + "\"";
    return list;
}

}  // namespace

void registerInputConsoleCommands() {
    // {"cmd":"touch","id":0,"phase":"began","x":100,"y":200}: pixels, origin bottom-left.
    registerConsoleCommand("touch", [](World& w, const Json& req, Json& ans, std::string& error) {
        double id = 0, x = 0, y = 0;
        if (!number(req, "id", id, error) || !number(req, "x", x, error) || !number(req, "y", y, error)) return false;
        if (id != std::floor(id) || std::fabs(id) > 1e6) {
            error = "field 'id' must be an integer";
            return false;
        }
        auto p = req.find("phase");
        if (p == req.end() || !p->is_string()) {
            error = "missing field 'phase' (began, moved or ended)";
            return false;
        }
        std::string phase = p->get<std::string>();
        TouchPhase ph;
        if (phase == "began") ph = TouchPhase::Began;
        else if (phase == "moved") ph = TouchPhase::Moved;
        else if (phase == "ended") ph = TouchPhase::Ended;
        else if (phase == "canceled") ph = TouchPhase::Canceled;
        else {
            error = "field 'phase' must be began, moved or ended, not '" + phase + "'";
            return false;
        }
        w.system<Input>().queueTouch(int(id), ph, Vec2(float(x), float(y)));
        ans["id"] = int(id);
        ans["phase"] = phase;
        return true;
    });

    // {"cmd":"key","key":"Escape","down":true}
    registerConsoleCommand("key", [](World& w, const Json& req, Json& ans, std::string& error) {
        auto k = req.find("key");
        if (k == req.end() || !k->is_string() || k->get<std::string>().empty()) {
            error = "missing field 'key' (a key name such as \"Escape\")";
            return false;
        }
        auto d = req.find("down");
        if (d == req.end() || !d->is_boolean()) {
            error = "missing field 'down' (true or false)";
            return false;
        }
        if (!isKnownKeyName(k->get<std::string>())) {
            error = "unknown key '" + k->get<std::string>() +
                    "' (keys are named as on the keyboard: \"Escape\", \"W\", \"Left Shift\", \"Space\"; "
                    "the mouse buttons are \"Mouse 0\" to \"Mouse 2\"; a pad's buttons \"Pad A\", \"Pad B\", "
                    "\"Pad Start\", \"Pad DPad Up\", \"Pad Left Shoulder\", \"Pad Left Trigger\", ...)";
            return false;
        }
        w.system<Input>().queueKey(k->get<std::string>(), d->get<bool>());
        ans["key"] = k->get<std::string>();
        ans["down"] = d->get<bool>();
        return true;
    });

    // {"cmd":"focus","focused":false}: the window loses (or regains) the focus, from the next frame.
    registerConsoleCommand("focus", [](World& w, const Json& req, Json& ans, std::string& error) {
        auto f = req.find("focused");
        if (f == req.end() || !f->is_boolean()) {
            error = "missing field 'focused' (true or false)";
            return false;
        }
        Input& in = w.system<Input>();
        if (!f->get<bool>()) in.releaseAll();
        in.setFocused(f->get<bool>());
        ans["focused"] = f->get<bool>();
        return true;
    });

    // {"cmd":"mouse","capture":true,"dx":200,"dy":0}: the desktop mouse. "capture" true is the
    // click on the view that captures it (refused while the game does not want it), false
    // releases it; dx and dy are motion in counts for the next frame (up is positive). Every
    // field is optional; the answer tells whether the mouse is wanted and captured.
    registerConsoleCommand("mouse", [](World& w, const Json& req, Json& ans, std::string& error) {
        Input& in = w.system<Input>();
        double dx = 0, dy = 0;
        if ((req.contains("dx") && !number(req, "dx", dx, error)) || (req.contains("dy") && !number(req, "dy", dy, error)))
            return false;
        if (auto c = req.find("capture"); c != req.end()) {
            if (!c->is_boolean()) {
                error = "field 'capture' must be true or false";
                return false;
            }
            if (!c->get<bool>()) in.releaseMouse();
            else if (!in.captureMouse()) {
                error = "the game does not want the mouse captured now (no view to look with, or paused)";
                return false;
            }
        }
        if (dx != 0) in.queueAxisDelta("Mouse X", float(dx));
        if (dy != 0) in.queueAxisDelta("Mouse Y", float(dy));
        ans["wanted"] = in.mouseCaptureWanted();
        ans["captured"] = in.mouseCaptured();
        return true;
    });

    // {"cmd":"pad","connected":true}: a pad is plugged in (false: it goes, and the game hears it
    // lost). {"cmd":"pad","axis":"Pad Right X","value":0.5}: a stick or trigger, held from the
    // next frame on (sticks -1..1, triggers 0..1). The pad's buttons are keys (`key`). Both
    // fields may come in one line; the answer tells whether a pad is connected.
    registerConsoleCommand("pad", [](World& w, const Json& req, Json& ans, std::string& error) {
        Input& in = w.system<Input>();
        auto c = req.find("connected");
        if (c != req.end() && !c->is_boolean()) {
            error = "field 'connected' must be true or false";
            return false;
        }
        auto a = req.find("axis");
        std::optional<PadAxis> axis;
        double value = 0;
        if (a != req.end()) {
            if (!a->is_string() || !(axis = padAxisFromName(a->get<std::string>()))) {
                error = "unknown pad axis" + (a->is_string() ? " '" + a->get<std::string>() + "'" : std::string()) +
                        " (the pad's axes are " + padAxisList() + ")";
                return false;
            }
            if (!number(req, "value", value, error)) return false;
            const double lo = isPadTrigger(*axis) ? 0 : -1;
            if (value < lo || value > 1) {
                error = isPadTrigger(*axis) ? "a trigger's 'value' is from 0 (released) to 1 (pulled fully)"
                                            : "a stick's 'value' is from -1 to 1";
                return false;
            }
        }
        if (c == req.end() && !axis) {
            error = "give 'connected' (true or false) and/or 'axis' with 'value'";
            return false;
        }
        if (c != req.end()) in.setPadConnected(c->get<bool>());
        if (axis) {
            in.setAxis(padAxisName(*axis), float(value));
            ans["axis"] = std::string(padAxisName(*axis));
            ans["value"] = value;
        }
        ans["connected"] = c != req.end() ? c->get<bool>() : in.padConnected();
        return true;
    });

    // {"cmd":"gyro","present":true,"rate":[x,y,z]}: a gyroscope is there (or not) and turns at
    // these rates (degrees a second, the screen's axes: motion.h), from the next frame on.
    // "wanted" stands in for the game asking for rates (as a test of the drivers needs). Every
    // field is optional; the answer is the gyroscope as the game sees it now.
    registerConsoleCommand("gyro", [](World& w, const Json& req, Json& ans, std::string& error) {
        Input& in = w.system<Input>();
        for (const char* key : {"present", "wanted"})
            if (auto it = req.find(key); it != req.end() && !it->is_boolean()) {
                error = std::string("field '") + key + "' must be true or false";
                return false;
            }
        Vec3 rate{0.f};
        auto r = req.find("rate");
        if (r != req.end()) {
            bool ok = r->is_array() && r->size() == 3;
            for (int i = 0; ok && i < 3; ++i) {
                ok = (*r)[size_t(i)].is_number() && std::isfinite((*r)[size_t(i)].get<double>()) &&
                     std::fabs((*r)[size_t(i)].get<double>()) <= 1e5;
                if (ok) rate[i] = (*r)[size_t(i)].get<float>();
            }
            if (!ok) {
                error = "field 'rate' must be [x, y, z]: three turn rates in degrees a second (at most 100000 each way)";
                return false;
            }
        }
        if (auto it = req.find("present"); it != req.end()) in.setGyroPresent(it->get<bool>());
        if (auto it = req.find("wanted"); it != req.end()) in.setGyroWanted(it->get<bool>());
        if (r != req.end()) in.setGyroRate(rate);
        ans["present"] = in.hasGyro();
        ans["wanted"] = in.gyroWanted();
        ans["rate"] = vec3(in.gyroRate());
        return true;
    });

    // {"cmd":"input"}: what the game reads of the input this frame: the active input and its
    // device, whether it switched in this frame, the pad and the gyroscope. "device" ("touch",
    // "mouse", "keyboard" or "pad") says which is in use from the next frame on, as a driver does
    // at its start.
    registerConsoleCommand("input", [](World& w, const Json& req, Json& ans, std::string& error) {
        Input& in = w.system<Input>();
        if (auto d = req.find("device"); d != req.end()) {
            InputDevice dev;
            if (!d->is_string() || !inputDeviceFromName(d->get<std::string>(), dev)) {
                error = "field 'device' must be \"touch\", \"mouse\", \"keyboard\" or \"pad\"";
                return false;
            }
            in.setActiveInput(dev);
        }
        ans["active"] = inputKindName(in.activeInput());
        ans["device"] = inputDeviceName(in.lastDevice());
        ans["changed"] = in.activeInputChanged();
        ans["pad"] = Json{{"connected", in.padConnected()}, {"arrived", in.padArrived()}, {"lost", in.padLost()}};
        ans["gyro"] = Json{{"present", in.hasGyro()}, {"wanted", in.gyroWanted()}, {"rate", vec3(in.gyroRate())}};
        return true;
    });
}

}  // namespace engine
