#include "engine/runtime/input_commands.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/console.h"

namespace engine {

namespace {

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
}

}  // namespace engine
