/*
 * Answers automation requests, one JSON line in and one JSON line out, by running named commands
 * against a world. Console::run feeds lines to handleLine, which parses the request, finds the
 * command in a process-wide table and wraps its result or its error message into the answer. The
 * component commands go through resolveTarget, which finds the object, the component and its type
 * description; the registered field or method then converts the JSON, and a ConsoleFieldContext
 * collects the faults. The table is shared by all consoles and gets the built-in commands when the
 * first one is constructed, while the frame time and the quit flag belong to each Console.
 */
#include "engine/runtime/console.h"

#include <cmath>
#include <istream>
#include <map>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/data/object_fields.h"
#include "engine/data/reflect.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/scene_names.h"

namespace engine {

namespace {

// The commands every console knows: a registration list like the type registry's. Nothing of
// a session lives here; each command gets its call (world, request, answer, the console's
// frame time, the quit request).
using CommandMap = std::map<std::string, ConsoleCommand, std::less<>>;
// The map is created on first use, so a registration that runs before any Console exists still
// finds a constructed table.
CommandMap& commands() {
    static CommandMap m;
    return m;
}

// Adapts the short form to the full one. The frame time and the quit flag are not passed on, so a
// command that needs either must take a ConsoleCall.
ConsoleCommand withCall(SimpleConsoleCommand fn) {
    return [fn = std::move(fn)](ConsoleCall& c) { return fn(c.world, c.request, c.answer, c.error); };
}

// The most frames one step request may ask for; cmdStep uses this value plus one to mark a request
// as too long.
constexpr long kMaxStepFrames = 1000000;

// Field values from console requests: errors are collected with the position inside the value,
// object paths resolve at once from the roots of the running world.
class ConsoleFieldContext : public FieldContext {
public:
    explicit ConsoleFieldContext(World& w) : w_(w) {}
    void error(const std::string& message) override {
        if (!error_.empty()) return;  // the first fault explains the rest
        std::string where;
        // Joins the open segments with slashes: with "Mover.path" and "2" on the stack, the
        // message "not a number" becomes "Mover.path/2: not a number".
        for (const auto& s : stack_) where += (where.empty() ? "" : "/") + s;
        error_ = where.empty() ? message : where + ": " + message;
    }
    void push(std::string_view segment) override { stack_.emplace_back(segment); }
    void pop() override {
        if (!stack_.empty()) stack_.pop_back();
    }
    // The callback runs before this returns, so a bad reference is reported in the answer to the
    // same request. A non-empty string from it is its error message.
    void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) override {
        GameObject* go = w_.findPath(path);
        if (!go) {
            error("no object at path '" + path + "'");
            return;
        }
        std::string e = apply(go);
        if (!e.empty()) error(e);
    }
    std::shared_ptr<Resource> loadResource(std::type_index type, const std::string& path) override {
        // Refused before the loader is asked. Each null return from here comes with a recorded
        // error, so the command fails through failed() even if the field reader ignores the null.
        if (!isSafeRelativeName(path)) {
            error("resource path '" + path + "' must stay inside the data folder");
            return nullptr;
        }
        std::string e;
        auto r = Resources::load(type, path, &e);
        if (!r) error("cannot load resource '" + path + "'" + (e.empty() ? "" : ": " + e));
        return r;
    }
    bool failed() const { return !error_.empty(); }
    const std::string& message() const { return error_; }

private:
    World& w_;
    std::vector<std::string> stack_;
    std::string error_;
};

// ---------------------------------------------------------------- request fields

// Each getter fails the command with a message naming the field.
const Json* need(const Json& req, const char* key, std::string& error) {
    // The returned pointer points into the request and lives no longer than it does. A field that
    // is present but null counts as given, so its type is left for the caller to judge.
    auto it = req.find(key);
    if (it == req.end()) {
        error = fmt::format("missing field '{}'", key);
        return nullptr;
    }
    return &*it;
}

// On failure `out` keeps its old value and `error` says whether the field was missing or of the
// wrong type.
bool needString(const Json& req, const char* key, std::string& out, std::string& error) {
    const Json* v = need(req, key, error);
    if (!v) return false;
    if (!v->is_string()) {
        error = fmt::format("field '{}' must be a string", key);
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// An optional integer field; false (with error) only when present and not a whole number >= min.
bool optInt(const Json& req, const char* key, long& out, long min, std::string& error) {
    // Absent and null both leave `out` as the caller set it, so callers put their default there
    // first.
    auto it = req.find(key);
    if (it == req.end() || it->is_null()) return true;
    // The test is on the value, not on how the number was written: 3.0 passes and 2.5 does not.
    // The upper bound lies below 2^53 (about 9.007e15), up to which a double holds every whole
    // number exactly.
    if (!it->is_number() || std::floor(it->get<double>()) != it->get<double>() || it->get<double>() < double(min) ||
        it->get<double>() > 9e15) {
        error = fmt::format("field '{}' must be a whole number >= {}", key, min);
        return false;
    }
    out = long(it->get<double>());
    return true;
}

GameObject* needObject(World& w, const Json& req, std::string& error) {
    std::string path;
    if (!needString(req, "path", path, error)) return nullptr;
    GameObject* go = w.findPath(path);
    if (!go) error = fmt::format("no object at path '{}'", path);
    return go;
}

// The component of `type` on `go` (registered types match subclasses too; "GameObject" is
// answered by the object's transform).
Component* findComponentByName(GameObject& go, const std::string& type, std::string& error) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    // The first match in component order wins; a second component of the same type on the object
    // cannot be reached by name. A type that is not registered is still found if its typeName is
    // exactly the requested text.
    for (const auto& c : go.allComponents()) {
        if (info ? info->isInstance(*c) : c->typeName() == type) return c.get();
    }
    if (!info) error = fmt::format("unknown component type '{}'", type);
    else error = fmt::format("object '{}' has no component '{}'", World::pathOf(go), type);
    return nullptr;
}

// The field list to use: the component's own type (which may add to the one asked for), or
// the object view that was asked for.
const TypeInfo* typeOf(const Component& c, const std::string& requested) {
    auto& reg = TypeRegistry::instance();
    const TypeInfo* asked = reg.find(requested);
    if (asked && asked->objectView) return asked;
    // Asking for a base type thus gives the fields of the component's actual type. The result is
    // null when neither type is registered, which resolveTarget turns into an error.
    if (const TypeInfo* t = reg.of(c)) return t;
    return asked;
}


// ---------------------------------------------------------------- built-in commands

bool cmdScene(World& w, const Json&, Json& a, std::string&) {
    const Clock& c = w.clock();
    a["scene"] = w.activeScene();
    a["frame"] = c.frameCount;
    a["time"] = c.time;
    a["realTime"] = c.realtimeSinceStartup;
    a["timeScale"] = c.timeScale;
    return true;
}

bool cmdLoad(World& w, const Json& req, Json& a, std::string& error) {
    std::string name;
    if (!needString(req, "scene", name, error)) return false;
    if (!isSafeSceneName(name)) {
        error = fmt::format("'{}' is not a scene name", name);
        return false;
    }
    bool ok = false;
    // Caught here rather than in handleLine so that the message can name the scene.
    try {
        ok = w.loadSceneNow(name);
    } catch (const std::exception& e) {
        error = fmt::format("loading scene '{}' failed: {}", name, e.what());
        return false;
    }
    if (!ok) {
        // The loader's own explanation is kept apart from the boolean result, so it is picked up
        // straight after the failed load.
        std::string why = lastSceneLoadResult().message();
        error = fmt::format("cannot load scene '{}'{}", name, why.empty() ? "" : ": " + why);
        return false;
    }
    a["scene"] = w.activeScene();
    return true;
}

bool cmdStep(ConsoleCall& call) {
    World& w = call.world;
    const Json& req = call.request;
    Json& a = call.answer;
    std::string& error = call.error;
    // -1 means "not given". A request cannot send it, because optInt refuses anything below 0
    // here.
    long frames = -1;
    if (!optInt(req, "frames", frames, 0, error)) return false;
    if (auto it = req.find("seconds"); it != req.end()) {
        if (frames >= 0) {
            error = "give 'frames' or 'seconds', not both";
            return false;
        }
        if (!it->is_number() || !(it->get<double>() >= 0)) {
            error = "field 'seconds' must be a number >= 0";
            return false;
        }
        // Enough whole frames to cover the time (a hair of slack for rounding).
        double n = std::ceil(it->get<double>() / double(call.frameTime) - 1e-6);
        // With a frame time of 0.01f, 0.05 seconds divides to about 5.0000001; the slack brings
        // that to 5 frames instead of 6. The limit is compared as a double before the cast, so a
        // huge time cannot overflow, and limit + 1 makes the check below refuse it.
        frames = n > double(kMaxStepFrames) ? kMaxStepFrames + 1 : long(n);
    }
    // Only a request with neither field gets here with -1, and it steps one frame. An explicit 0
    // stays 0 and just reports the clock.
    if (frames < 0) frames = 1;
    if (frames > kMaxStepFrames) {
        error = fmt::format("at most {} frames per step", kMaxStepFrames);
        return false;
    }
    long done = 0;
    // The game may ask to quit part-way, so the answer's "frames" can be smaller than the number
    // requested.
    for (; done < frames && !w.quitRequested(); ++done) w.step(call.frameTime);
    a["frames"] = done;
    a["frame"] = w.clock().frameCount;
    a["time"] = w.clock().time;
    if (w.quitRequested()) a["quit"] = true;
    return true;
}

// Lists an object before its children, depth first. A negative maxDepth means no limit; 0 lists
// the object alone, 1 adds its direct children.
void listObject(GameObject& g, long depth, long maxDepth, Json& out) {
    Json comps = Json::array();
    for (const auto& c : g.allComponents()) comps.push_back(std::string(c->typeName()));
    out.push_back({{"path", World::pathOf(g)}, {"active", g.activeInHierarchy()}, {"components", std::move(comps)}});
    if (maxDepth >= 0 && depth >= maxDepth) return;
    for (Transform* ch : g.transform().children()) listObject(ch->gameObject(), depth + 1, maxDepth, out);
}

bool cmdObjects(World& w, const Json& req, Json& a, std::string& error) {
    long depth = -1;
    if (!optInt(req, "depth", depth, 0, error)) return false;
    Json list = Json::array();
    // A null "under" counts as absent and lists from every root.
    if (auto it = req.find("under"); it != req.end() && !it->is_null()) {
        GameObject* go = nullptr;
        if (!it->is_string()) {
            error = "field 'under' must be a string";
            return false;
        }
        go = w.findPath(it->get<std::string>());
        if (!go) {
            error = fmt::format("no object at path '{}'", it->get<std::string>());
            return false;
        }
        listObject(*go, 0, depth, list);
    } else {
        std::vector<Transform*> roots = w.roots();
        for (Transform* r : roots) listObject(r->gameObject(), 0, depth, list);
    }
    a["objects"] = std::move(list);
    return true;
}

bool cmdFind(World& w, const Json& req, Json& a, std::string& error) {
    Json paths = Json::array();
    // When a request has both fields, "component" decides and "name" is ignored.
    if (req.contains("component")) {
        std::string type;
        if (!needString(req, "component", type, error)) return false;
        const TypeInfo* info = TypeRegistry::instance().find(type);
        bool any = false;
        w.visit([&](GameObject& g) {
            for (const auto& c : g.allComponents()) {
                if (info ? info->isInstance(*c) : c->typeName() == type) {
                    paths.push_back(World::pathOf(g));
                    any = true;
                    // An object with two matching components is still listed once.
                    break;
                }
            }
            return true;
        });
        // A registered type that no object carries gives an empty list, which is a valid answer.
        // An unregistered name is an error only when nothing matched it by typeName either.
        if (!info && !any) {
            error = fmt::format("unknown component type '{}'", type);
            return false;
        }
    } else if (req.contains("name")) {
        std::string name;
        if (!needString(req, "name", name, error)) return false;
        w.visit([&](GameObject& g) {
            if (g.name() == name) paths.push_back(World::pathOf(g));
            return true;
        });
    } else {
        error = "give 'component' or 'name'";
        return false;
    }
    a["paths"] = std::move(paths);
    return true;
}

// Resolves path + component for get/set/call/fields.
struct Target {
    // All three pointers are borrowed and are meant for the length of one command. They are
    // non-null once resolveTarget has returned true.
    GameObject* go = nullptr;
    Component* comp = nullptr;
    const TypeInfo* type = nullptr;
    std::string componentName;
};

bool resolveTarget(World& w, const Json& req, Target& t, std::string& error) {
    t.go = needObject(w, req, error);
    if (!t.go) return false;
    if (!needString(req, "component", t.componentName, error)) return false;
    t.comp = findComponentByName(*t.go, t.componentName, error);
    if (!t.comp) return false;
    // The type can be more derived than the name in the request; componentName keeps the requested
    // spelling, which the error messages use.
    t.type = typeOf(*t.comp, t.componentName);
    if (!t.type) {
        error = fmt::format("component '{}' lists no fields", t.componentName);
        return false;
    }
    return true;
}

// The registered field a request names on its target.
const FieldInfo* findField(const Target& t, const std::string& field, std::string& error) {
    if (const FieldInfo* f = TypeRegistry::instance().field(*t.type, field)) return f;
    error = fmt::format("{} has no field '{}'", t.componentName, field);
    return nullptr;
}

// The direction is seen from the JSON side: `write` puts the component's value into JSON, and
// `read` takes JSON into the component.
Json readField(const Target& t, const FieldInfo& f) {
    Json v;
    f.write(*t.comp, v);
    return v;
}

bool cmdGet(World& w, const Json& req, Json& a, std::string& error) {
    Target t;
    std::string field;
    const FieldInfo* f = nullptr;
    // The order matters: findField dereferences t.type, which is set only once resolveTarget has
    // succeeded.
    if (!resolveTarget(w, req, t, error) || !needString(req, "field", field, error) || !(f = findField(t, field, error)))
        return false;
    a["value"] = readField(t, *f);
    return true;
}

bool cmdSet(World& w, const Json& req, Json& a, std::string& error) {
    Target t;
    std::string field;
    const FieldInfo* f = nullptr;
    if (!resolveTarget(w, req, t, error) || !needString(req, "field", field, error)) return false;
    const Json* value = need(req, "value", error);
    if (!value || !(f = findField(t, field, error))) return false;
    if (f->readOnly) {
        error = fmt::format("{}.{} is read-only", t.componentName, field);
        return false;
    }
    ConsoleFieldContext ctx(w);
    // Puts the target in front of any fault, as in "Mover.speed: ...".
    ctx.push(t.componentName + "." + field);
    bool ok = f->read(*t.comp, *value, ctx);
    // Both signs of failure are checked, because a reader can record an error and still return
    // true, or return false without saying why.
    if (!ok || ctx.failed()) {
        error = ctx.failed() ? ctx.message() : "cannot set " + field;
        return false;
    }
    // Read back from the component, so the answer shows what it now holds and not merely what was
    // sent.
    a["value"] = readField(t, *f);
    return true;
}

bool cmdCall(World& w, const Json& req, Json& a, std::string& error) {
    Target t;
    std::string method;
    if (!resolveTarget(w, req, t, error) || !needString(req, "method", method, error)) return false;
    const MethodInfo* m = TypeRegistry::instance().method(*t.type, method);
    if (!m) {
        error = fmt::format("{} has no method '{}'", t.componentName, method);
        return false;
    }
    // A missing or null "args" calls the method with an empty array.
    Json args = Json::array();
    if (auto it = req.find("args"); it != req.end() && !it->is_null()) {
        if (!it->is_array()) {
            error = "field 'args' must be an array";
            return false;
        }
        args = *it;
    }
    ConsoleFieldContext ctx(w);
    ctx.push(t.componentName + "." + method);
    Json result;
    if (!m->call(*t.comp, args, result, ctx) || ctx.failed()) {
        error = ctx.failed() ? ctx.message() : "cannot call " + method;
        return false;
    }
    // A method that leaves its result null answers without a "value" field.
    if (!result.is_null()) a["value"] = std::move(result);
    return true;
}

// Every field value and method name of one component: a quick look for people and bots.
bool cmdFields(World& w, const Json& req, Json& a, std::string& error) {
    Target t;
    if (!resolveTarget(w, req, t, error)) return false;
    Json fields = Json::object();
    Json methods = Json::array();
    Json state = Json::array();  // the names among `fields` that are run-time state
    for (const FieldInfo* f : TypeRegistry::instance().allFields(*t.type)) {
        fields[f->name] = readField(t, *f);
        if (f->state) state.push_back(f->name);
    }
    Json groups = Json::array();  // names that read and write several of `fields` at once
    // Goes from the component's type up through its bases, so the most derived names come first. A
    // name listed at two levels appears twice.
    for (const TypeInfo* ti = t.type; ti; ti = TypeRegistry::instance().base(*ti)) {
        for (const auto& m : ti->methods) methods.push_back(m.name);
        for (const auto& g : ti->groups) groups.push_back(g.name);
    }
    a["fields"] = std::move(fields);
    a["state"] = std::move(state);
    a["methods"] = std::move(methods);
    // "groups" is left out when there are none, while "state" and "methods" are sent even when
    // empty.
    if (!groups.empty()) a["groups"] = std::move(groups);
    return true;
}

bool cmdPrefs(World&, const Json&, Json& a, std::string&) {
    Json out = Json::object();
    for (const auto& e : PrefsStore::instance().entries()) {
        Json v;
        switch (e.kind) {
            case PrefsStore::Kind::Int: v = e.intValue; break;
            case PrefsStore::Kind::Float: v = double(e.floatValue); break;
            case PrefsStore::Kind::String: v = e.stringValue; break;
        }
        // The kind goes beside the value because a JSON number alone does not tell a stored int
        // from a stored float.
        out[e.key] = {{"value", std::move(v)}, {"type", PrefsStore::kindName(e.kind)}};
    }
    a["prefs"] = std::move(out);
    return true;
}

bool cmdPrefsSet(World&, const Json& req, Json& a, std::string& error) {
    std::string key, typeName;
    if (!needString(req, "key", key, error) || !needString(req, "type", typeName, error)) return false;
    const Json* v = need(req, "value", error);
    if (!v) return false;
    PrefsStore::Kind kind;
    if (!PrefsStore::kindFromName(typeName, kind)) {
        error = fmt::format("type '{}' is not int, float or string", typeName);
        return false;
    }
    PrefsStore& p = PrefsStore::instance();
    switch (kind) {
        case PrefsStore::Kind::Int: {
            // The 0.5 only gives `d` a defined value when the field is not a number; the test
            // below then refuses the request, so it is never stored.
            double d = v->is_number() ? v->get<double>() : 0.5;
            // The range is checked before the cast, since converting an out-of-range double to int
            // is undefined. 2147483647 passes, 2147483648 does not.
            if (!v->is_number() || std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0) {
                error = "an int value must be a whole number in the 32-bit range";
                return false;
            }
            p.setInt(key, int(d));
            break;
        }
        case PrefsStore::Kind::Float: {
            float f = 0;
            if (!json::floatIn(*v, f)) {
                error = "a float value must be a number from -3.4e38 to 3.4e38";
                return false;
            }
            p.setFloat(key, f);
            break;
        }
        case PrefsStore::Kind::String:
            if (!v->is_string()) {
                error = "a string value must be a string";
                return false;
            }
            p.setString(key, v->get<std::string>());
            break;
    }
    // A scripted change is on disk before the answer goes out.
    if (!p.save()) {
        // The command fails here although the store in memory already has the new value.
        error = "stored, but the preference file could not be written (see the log)";
        return false;
    }
    a["key"] = key;
    return true;
}

bool cmdPrefsDelete(World&, const Json& req, Json& a, std::string& error) {
    PrefsStore& p = PrefsStore::instance();
    bool all = false;
    if (auto it = req.find("all"); it != req.end() && !it->is_null()) {
        if (!it->is_boolean()) {
            error = "field 'all' must be true or false";
            return false;
        }
        all = it->get<bool>();
    }
    // "all": true takes precedence over a "key" in the same request; "all": false is the same as
    // leaving it out.
    if (all) {
        p.deleteAll();
    } else {
        std::string key;
        if (!needString(req, "key", key, error)) return false;
        // Has to be asked before the deletion. A key that was not there is reported as "existed":
        // false, not as an error.
        a["existed"] = p.hasKey(key);
        p.deleteKey(key);
    }
    if (!p.save()) {
        error = "the preference file could not be written (see the log)";
        return false;
    }
    return true;
}

bool cmdLog(World&, const Json& req, Json& a, std::string& error) {
    long since = 0;
    if (!optInt(req, "since", since, 0, error)) return false;
    Json lines = Json::array();
    for (const LogLine& l : Log::since(uint64_t(since)))
        lines.push_back({{"n", l.number}, {"level", Log::levelName(l.level)}, {"text", l.text}});
    a["lines"] = std::move(lines);
    // Sent even when no lines are returned, so a client has a number to keep for a later "since".
    a["last"] = Log::lastNumber();
    return true;
}

// The names of every command, built in or registered, in alphabetical order.
bool cmdHelp(World&, const Json&, Json& a, std::string&) {
    Json names = Json::array();
    for (const auto& entry : commands()) names.push_back(entry.first);
    a["commands"] = std::move(names);
    return true;
}

bool cmdQuit(ConsoleCall& call) {
    // Only marks the call; handleLine carries the mark over to the console, and the answer still
    // goes out before run stops.
    call.quit = true;
    return true;
}

void installBuiltins() {
    // Every Console constructor calls this, but the table is shared, so the work is done once per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    registerObjectFields();
    const std::pair<const char*, SimpleConsoleCommand> simple[] = {
        {"scene", cmdScene},   {"load", cmdLoad},         {"objects", cmdObjects},
        {"find", cmdFind},     {"get", cmdGet},           {"set", cmdSet},
        {"call", cmdCall},     {"fields", cmdFields},     {"prefs", cmdPrefs},
        {"prefs_set", cmdPrefsSet}, {"prefs_delete", cmdPrefsDelete}, {"log", cmdLog},
        {"help", cmdHelp},
    };
    for (const auto& [name, fn] : simple) commands().emplace(name, withCall(fn));  // never replaces
    // These two take the full call: step needs the console's frame time, and quit sets the quit
    // flag.
    commands().emplace("step", cmdStep);
    commands().emplace("quit", cmdQuit);
}

}  // namespace

// The last registration of a name wins, even over a built-in. A command must not register its own
// name again while it runs, because handleLine calls the function in place inside the table.
void registerConsoleCommand(const std::string& name, ConsoleCommand fn) { commands()[name] = std::move(fn); }
void registerConsoleCommand(const std::string& name, SimpleConsoleCommand fn) { commands()[name] = withCall(std::move(fn)); }

// Only a reference to the world is kept, so the world must outlive the console.
Console::Console(World& w) : world_(w) { installBuiltins(); }

// Tells about the console's own quit flag only; a game that asked to quit shows in the world's
// quitRequested.
bool Console::quitRequested() const { return quit_; }

std::string Console::handleLine(const std::string& line) {
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) return "";
    Json answer = Json::object();
    // Starts a fresh object, so fields that the command had filled in before it failed are dropped
    // and only the id is kept.
    auto fail = [&](const std::string& e) {
        Json out = {{"ok", false}, {"error", e}};
        if (answer.contains("id")) out["id"] = answer["id"];
        return out.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    // Bounded: the answer copies parts of the request (its id, a set value).
    Json req;
    json::ParseFault fault;
    // A line refused here has no readable request, so its answer carries no id. Syntax faults get
    // a fixed text; other refusals name the place in the line and the reason.
    if (!json::parse(line, req, fault)) {
        if (fault.syntax) return fail("not a JSON line");
        return fail(fmt::format("refused: {}: {}", fault.pointer.empty() ? "(the line)" : fault.pointer, fault.message));
    }
    if (!req.is_object()) return fail("expected a JSON object");
    // Copied before the command is looked up, so that a missing or unknown command is also
    // answered with the id. It may be any JSON value.
    if (auto it = req.find("id"); it != req.end()) answer["id"] = *it;
    auto cmdIt = req.find("cmd");
    if (cmdIt == req.end()) cmdIt = req.find("command");
    if (cmdIt == req.end()) return fail("missing field 'cmd'");
    if (!cmdIt->is_string()) return fail("field 'cmd' must be a string");
    std::string name = cmdIt->get<std::string>();
    auto found = commands().find(name);
    if (found == commands().end()) return fail(fmt::format("unknown command '{}'", name));

    std::string error;
    ConsoleCall call{world_, req, answer, error, frameTime_};
    bool ok = false;
    try {
        // Done for every line, since another world may have become the current one since the last
        // command.
        world_.makeCurrent();
        ok = found->second(call);
    } catch (const std::exception& e) {
        // A command must never end the session; report what went wrong instead.
        ok = false;
        error = fmt::format("{} failed: {}", name, e.what());
    }
    // Read before the result is checked, so a command that sets the flag ends the session even if
    // it then fails or throws.
    if (call.quit) quit_ = true;
    if (!ok) return fail(error.empty() ? name + " failed" : error);
    Json out = {{"ok", true}};
    // The command's fields are copied over the object that already holds "ok", so a command must
    // not use that name for a field of its own.
    for (auto& [k, v] : answer.items()) out[k] = v;
    // An indent of -1 keeps the answer on one line, as the protocol needs. Invalid UTF-8 is
    // replaced, because the default handling would throw, and this call is outside the try block
    // above.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int Console::run(std::istream& in, std::ostream& out) {
    std::string line;
    // Both quit checks come before the read; otherwise the console would wait for one more line
    // after the session was over.
    while (!quit_ && !world_.quitRequested() && std::getline(in, line)) {
        std::string answer = handleLine(line);
        if (answer.empty()) continue;
        out << answer << '\n';
        // A client that waits for each answer before sending its next request would hang if the
        // answer stayed in the buffer.
        out.flush();
        if (!out) break;  // the reader went away
    }
    // A game that quits with code 3 during a step gives 3. The quit command gives 0 even if the
    // game asked to quit as well, and so does the end of input.
    return world_.quitRequested() && !quit_ ? world_.quitCode() : 0;
}

}  // namespace engine
