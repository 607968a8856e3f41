/*
 * Registers console commands that feed touch, key, focus and mouse input into the world's Input
 * system, so a script can play the part of the devices. Each handler checks its request fields
 * first, then acts on Input and copies the accepted values or the resulting state into the answer.
 * A refused field returns false with an error before anything has been queued.
 */
#include "engine/runtime/input_commands.h"

#include <cmath>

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

}  // namespace

void registerInputConsoleCommands() {
    // {"cmd":"touch","id":0,"phase":"began","x":100,"y":200}: pixels, origin bottom-left.
    registerConsoleCommand("touch", [](World& w, const Json& req, Json& ans, std::string& error) {
        double id = 0, x = 0, y = 0;
        if (!number(req, "id", id, error) || !number(req, "x", x, error) || !number(req, "y", y, error)) return false;
        // 3.0 is accepted and 3.5 is not. The bound of one million keeps the later casts to int in
        // range.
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
        // Left unset here: each branch below either assigns it or returns.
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
        // The console uses the same field to match answers to requests, so for this command the
        // touch number serves as both.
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
        // Checked before queueing, so a misspelt name gives an error the script can see instead of
        // an event for a key that does not exist.
        if (!isKnownKeyName(k->get<std::string>())) {
            error = "unknown key '" + k->get<std::string>() +
                    "' (keys are named as on the keyboard: \"Escape\", \"W\", \"Left Shift\", \"Space\"; "
                    "the mouse buttons are \"Mouse 0\" to \"Mouse 2\")";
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
        // Held input is let go before the focus flag changes, since a window without focus would
        // not be told of the key being released. Regaining the focus presses nothing again.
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
        // Both motions are checked before the capture is touched, so a bad number leaves the mouse
        // state alone. The presence test makes them optional, but a field that is present and null
        // is refused.
        if ((req.contains("dx") && !number(req, "dx", dx, error)) || (req.contains("dy") && !number(req, "dy", dy, error)))
            return false;
        if (auto c = req.find("capture"); c != req.end()) {
            if (!c->is_boolean()) {
                error = "field 'capture' must be true or false";
                return false;
            }
            // Releasing needs no permission, while capturing can be turned down. A refusal also
            // drops any motion sent in the same request.
            if (!c->get<bool>()) in.releaseMouse();
            else if (!in.captureMouse()) {
                error = "the game does not want the mouse captured now (no view to look with, or paused)";
                return false;
            }
        }
        // Zero, given or by default, queues nothing.
        if (dx != 0) in.queueAxisDelta("Mouse X", float(dx));
        if (dy != 0) in.queueAxisDelta("Mouse Y", float(dy));
        // Read after the capture or release above, so the answer shows the state this request led
        // to.
        ans["wanted"] = in.mouseCaptureWanted();
        ans["captured"] = in.mouseCaptured();
        return true;
    });
}

}  // namespace engine
