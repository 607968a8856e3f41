/*
 * Calls component methods named in data, and converts such bindings to and from JSON. A call goes
 * from the object to the type, the method and a live component, stops with one log line at the
 * first that is not found, and then hands a JSON array of arguments to callMethodArgs. Reading
 * checks the names and the argument count against the same TypeRegistry, so a wrong name is
 * reported with the data and not first when the handler runs.
 */
#include "engine/ui/handler_binding.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
std::string describe(const HandlerBinding& b) { return b.component + "." + b.method; }
}  // namespace

bool HandlerBinding::invoke(std::optional<float> value) const {
    GameObject* go = target.get();
    if (!go) {
        Log::warning("UI handler " + describe(*this) + ": its object no longer exists");
        return false;
    }
    auto& reg = TypeRegistry::instance();
    const TypeInfo* info = reg.find(component);
    if (!info) {
        Log::error("UI handler " + describe(*this) + ": unknown component type '" + component + "'");
        return false;
    }
    const MethodInfo* m = reg.method(*info, method);
    if (!m) {
        Log::error("UI handler " + describe(*this) + ": " + component + " has no method '" + method + "'");
        return false;
    }
    Component* comp = nullptr;
    // The first live instance in component order gets the call; a second component of the same
    // type on the object does not.
    for (const auto& c : go->allComponents())
        if (info->isInstance(*c) && Registry::resolve(c->id())) {
            comp = c.get();
            break;
        }
    if (!comp) {
        Log::warning("UI handler " + describe(*this) + ": object '" + World::pathOf(*go) + "' has no " + component);
        return false;
    }
    Json a = Json::array();
    json::ParseFault fault;
    // Fixed arguments win over the event's value: with args [1, false] and a slider value of 0.5,
    // the method gets 1 and false. A method without parameters bound to a slider gets the empty
    // array.
    if (!args.empty()) {
        if (!json::parse(args, a, fault) || !a.is_array()) {
            Log::error("UI handler " + describe(*this) + ": arguments are not a JSON array");
            return false;
        }
    } else if (value && m->arity == 1) {
        a.push_back(*value);
    }
    return callMethodArgs(*comp, method, a, "UI handler " + describe(*this) + " on '" + World::pathOf(*go) + "'");
}

void invokeAll(const std::vector<HandlerBinding>& bindings, std::optional<float> value) {
    // A handler may change the list (destroying the panel that owns it): walk a copy.
    std::vector<HandlerBinding> copy = bindings;
    // The result is not looked at, so a binding that fails does not stop those after it.
    for (const HandlerBinding& b : copy) b.invoke(value);
}

bool Codec<HandlerBinding>::read(const Json& j, HandlerBinding& out, FieldContext& c) {
    if (!j.is_object()) {
        c.error("expected a handler {\"target\", \"component\", \"method\"}");
        return false;
    }
    // Errors are gathered here and the checks go on, so one read can report several mistakes.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "component" && k != "method" && k != "args") {
            c.push(k);
            c.error("unknown field of a handler");
            c.pop();
            ok = false;
        }
    }
    auto str = [&](const char* key, std::string& dst) {
        c.push(key);
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
            c.error("expected a non-empty string");
            ok = false;
        } else {
            dst = it->get<std::string>();
        }
        c.pop();
    };
    str("component", out.component);
    str("method", out.method);
    // The lookups below need both names, so a bad field ends the read here.
    if (!ok) return false;
    auto& reg = TypeRegistry::instance();
    if (const TypeInfo* info = reg.find(out.component)) {
        const MethodInfo* m = reg.method(*info, out.method);
        if (!m) {
            c.push("method");
            c.error(out.component + " has no method '" + out.method + "'");
            c.pop();
            ok = false;
        }
    } else {
        c.push("component");
        c.error("unknown component type '" + out.component + "'");
        c.pop();
        ok = false;
    }
    size_t given = 0;
    bool hasArgs = false;
    if (auto it = j.find("args"); it != j.end()) {
        c.push("args");
        if (!it->is_array()) {
            c.error("expected an array of arguments");
            ok = false;
        } else {
            // Kept as text and parsed again at each call. An explicit [] is stored as "[]", which
            // is not empty, so it counts as fixed arguments and the event's value is not passed.
            out.args = it->dump();
            given = it->size();
            hasArgs = true;
        }
        c.pop();
    }
    if (ok) {
        // `ok` is still true only if the type and method were both found above, so neither lookup
        // is null. A two-argument method fits [1, false] but fails without args, since an event
        // offers at most one value.
        const MethodInfo* m = reg.method(*reg.find(out.component), out.method);
        // Without fixed arguments a one-argument handler takes the event's value.
        bool fits = hasArgs ? given == m->arity : m->arity <= 1;
        if (!fits) {
            c.push("args");
            c.error(out.component + "." + out.method + " takes " + std::to_string(m->arity) + " argument(s)");
            c.pop();
            ok = false;
        }
    }
    auto t = j.find("target");
    if (t == j.end()) {
        c.push("target");
        c.error("expected an object path");
        c.pop();
        return false;
    }
    c.push("target");
    // The read stands before `&& ok` so that a bad path is reported even after an earlier error.
    ok = Codec<Handle<GameObject>>::read(*t, out.target, c) && ok;
    c.pop();
    return ok;
}

void Codec<HandlerBinding>::write(const HandlerBinding& v, Json& j) {
    j = Json::object();
    Codec<Handle<GameObject>>::write(v.target, j["target"]);
    j["component"] = v.component;
    j["method"] = v.method;
    json::ParseFault fault;
    if (Json a; !v.args.empty() && json::parse(v.args, a, fault)) j["args"] = std::move(a);
}

}  // namespace engine
