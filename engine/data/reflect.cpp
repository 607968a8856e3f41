/*
 * Converts field values between JSON and C++, and keeps the registry that finds component types,
 * fields and methods by name. Each codec read checks the JSON's shape, reports a fault through the
 * FieldContext it is given and returns false. A call by name goes from the component's dynamic
 * type to its TypeInfo, up the base chain to a MethodInfo, which decodes the arguments through a
 * context that logs faults. The registry is one shared instance, and a type has to be added before
 * any lookup can find it. A shared counter switches object references from paths to exact tokens
 * while a clone is written.
 */
#include "engine/data/reflect.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr const char* kBeyondFloat = "number out of range for a float (beyond 3.4e38)";

// Elements go straight into `out`, so a fault at index 2 leaves the first two already overwritten.
// Callers that must keep the old value on failure read into a local first, as the Quat and Color
// codecs do.
bool readFloats(const Json& j, float* out, size_t n, FieldContext& c, const char* what) {
    if (!j.is_array() || j.size() != n) {
        c.error(std::string("expected ") + what + " (an array of " + std::to_string(n) + " numbers)");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            c.error(std::string("expected ") + what + " (an array of " + std::to_string(n) + " numbers)");
            return false;
        }
        if (!json::floatIn(j[i], out[i])) {
            // The index becomes a path segment while the error is reported, so the message points
            // at the one bad element; the pop must follow before returning, or later errors would
            // carry the stale segment.
            c.push(std::to_string(i));
            c.error(kBeyondFloat);
            c.pop();
            return false;
        }
    }
    return true;
}
// Callers pass the address of a first member, so this relies on the members lying next to each
// other in memory in the order of the array.
void writeFloats(const float* v, size_t n, Json& j) {
    j = Json::array();
    for (size_t i = 0; i < n; ++i) j.push_back(v[i]);
}
}  // namespace

bool Codec<bool>::read(const Json& j, bool& out, FieldContext& c) {
    if (!j.is_boolean()) {
        c.error("expected true or false");
        return false;
    }
    out = j.get<bool>();
    return true;
}
void Codec<bool>::write(const bool& v, Json& j) { j = v; }

bool Codec<int>::read(const Json& j, int& out, FieldContext& c) {
    if (!j.is_number()) {
        c.error("expected an integer");
        return false;
    }
    // Going through double lets 3.0 pass as 3 while 3.5 fails the floor test. A double holds every
    // 32-bit integer exactly, so the range test is exact too and the cast below cannot overflow.
    double d = j.get<double>();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        c.error("expected an integer from -2147483648 to 2147483647");
        return false;
    }
    out = int(d);
    return true;
}
void Codec<int>::write(const int& v, Json& j) { j = v; }

bool Codec<unsigned>::read(const Json& j, unsigned& out, FieldContext& c) {
    // A value that is no number becomes -1, so the single test below rejects it together with real
    // negatives.
    double d = j.is_number() ? j.get<double>() : -1;
    if (d < 0 || d != std::floor(d) || d > std::numeric_limits<unsigned>::max()) {
        c.error("expected a non-negative integer up to 4294967295");
        return false;
    }
    out = unsigned(d);
    return true;
}
void Codec<unsigned>::write(const unsigned& v, Json& j) { j = v; }

bool Codec<float>::read(const Json& j, float& out, FieldContext& c) {
    if (!j.is_number()) {
        c.error("expected a number");
        return false;
    }
    if (!json::floatIn(j, out)) {
        c.error(kBeyondFloat);
        return false;
    }
    return true;
}
void Codec<float>::write(const float& v, Json& j) { j = v; }

bool Codec<double>::read(const Json& j, double& out, FieldContext& c) {
    if (!j.is_number()) {
        c.error("expected a number");
        return false;
    }
    out = j.get<double>();
    return true;
}
void Codec<double>::write(const double& v, Json& j) { j = v; }

bool Codec<std::string>::read(const Json& j, std::string& out, FieldContext& c) {
    if (!j.is_string()) {
        c.error("expected a string");
        return false;
    }
    out = j.get<std::string>();
    return true;
}
void Codec<std::string>::write(const std::string& v, Json& j) { j = v; }

bool Codec<Vec2>::read(const Json& j, Vec2& out, FieldContext& c) { return readFloats(j, &out.x, 2, c, "a 2-vector"); }
void Codec<Vec2>::write(const Vec2& v, Json& j) { writeFloats(&v.x, 2, j); }
bool Codec<Vec3>::read(const Json& j, Vec3& out, FieldContext& c) { return readFloats(j, &out.x, 3, c, "a 3-vector"); }
void Codec<Vec3>::write(const Vec3& v, Json& j) { writeFloats(&v.x, 3, j); }
bool Codec<Vec4>::read(const Json& j, Vec4& out, FieldContext& c) { return readFloats(j, &out.x, 4, c, "a 4-vector"); }
void Codec<Vec4>::write(const Vec4& v, Json& j) { writeFloats(&v.x, 4, j); }

bool Codec<Quat>::read(const Json& j, Quat& out, FieldContext& c) {
    // Data holds three angles, not four quaternion components; the local keeps `out` unchanged
    // when the array is faulty.
    Vec3 e;
    if (!readFloats(j, &e.x, 3, c, "Euler angles in degrees")) return false;
    out = math::euler(e);
    return true;
}
void Codec<Quat>::write(const Quat& q, Json& j) {
    Vec3 e = math::eulerAngles(q);
    writeFloats(&e.x, 3, j);
}

bool Codec<Color>::read(const Json& j, Color& out, FieldContext& c) {
    // Alpha starts at 1 and a three-element array leaves it there: [0.2, 0.4, 0.6] gives an opaque
    // colour. Every other shape takes the four-number branch, which reports the error.
    float v[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!readFloats(j, v, 3, c, "a colour [r, g, b] or [r, g, b, a]")) return false;
    } else if (!readFloats(j, v, 4, c, "a colour [r, g, b] or [r, g, b, a]")) {
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
void Codec<Color>::write(const Color& v, Json& j) { writeFloats(&v.r, 4, j); }

namespace {
// A count rather than a flag, so that when an inner scope ends (2 to 1) the outer one still gets
// exact tokens.
int g_exactHandles = 0;
}

ExactHandleScope::ExactHandleScope() { ++g_exactHandles; }
ExactHandleScope::~ExactHandleScope() { --g_exactHandles; }

// "#12:3" gives index 12 and generation 3. Four characters is the shortest possible token, and
// `out` is written only when both numbers parse, so "#12:" or "#12:3:4" leaves it alone.
bool parseExactHandle(std::string_view token, Id& out) {
    if (token.size() < 4 || token[0] != '#') return false;
    size_t colon = token.find(':');
    if (colon == std::string_view::npos) return false;
    auto num = [](std::string_view s, uint32_t& v) {
        // Ten digits are enough for any 32-bit value and keep the 64-bit sum from overflowing;
        // 4294967296 still has ten digits and is caught by the comparison after the loop.
        if (s.empty() || s.size() > 10) return false;
        uint64_t acc = 0;
        for (char ch : s) {
            if (ch < '0' || ch > '9') return false;
            acc = acc * 10 + uint64_t(ch - '0');
        }
        if (acc > 0xffffffffull) return false;
        v = uint32_t(acc);
        return true;
    };
    Id id;
    if (!num(token.substr(1, colon - 1), id.index) || !num(token.substr(colon + 1), id.generation)) return false;
    out = id;
    return true;
}

std::string handlePath(Id id) {
    // An id that no longer resolves, or that belongs to something other than a GameObject, yields
    // an empty string. The Handle codec therefore passes the owning object's id for component
    // handles.
    auto* go = dynamic_cast<GameObject*>(Registry::resolve(id));
    if (!go) return std::string();
    if (g_exactHandles > 0) return "#" + std::to_string(id.index) + ":" + std::to_string(id.generation);
    return World::pathOf(*go);
}

// ------------------------------------------------------------------ calls by name

namespace {
// Decodes the arguments of a call made at run time: faults go to the log.
class CallContext : public FieldContext {
public:
    explicit CallContext(std::string what) : what_(std::move(what)) {}
    void error(const std::string& m) override { Log::error(what_ + ": " + m); }
    void push(std::string_view) override {}
    void pop() override {}
    // Applies the object at once instead of deferring it: the handle being filled is an argument
    // local to the call, and the method runs right after decoding.
    void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) override {
        GameObject* go = World::currentOrNull() ? World::current().findPath(path) : nullptr;
        if (!go) {
            error("no object at '" + path + "'");
            return;
        }
        std::string e = apply(go);
        if (!e.empty()) error(e);
    }
    std::shared_ptr<Resource> loadResource(std::type_index type, const std::string& path) override {
        std::string e;
        auto r = Resources::load(type, path, &e);
        // The handle of a failed load is returned as null after logging, and the resource codec
        // turns that into false without a second message.
        if (!r) error(e);
        return r;
    }

private:
    std::string what_;
};
}  // namespace

bool callMethodArgs(Component& c, std::string_view method, const Json& args, const std::string& where) {
    auto& reg = TypeRegistry::instance();
    const TypeInfo* t = reg.of(c);
    // A component whose type is not registered ends in the same "no such method" message as an
    // unknown name.
    const MethodInfo* m = t ? reg.method(*t, method) : nullptr;
    std::string what = where.empty() ? std::string(c.typeName()) + "." + std::string(method) : where;
    if (!m) {
        Log::error(what + ": no such method");
        return false;
    }
    CallContext ctx(what);
    Json result;
    return m->call(c, args, result, ctx);
}

// Components are tried in order, each from its own type up through its bases, so an earlier
// component matching by a base wins over a later one of exactly that type. Unregistered components
// are skipped.
Component* componentOfType(const GameObject& go, std::string_view typeName) {
    auto& reg = TypeRegistry::instance();
    for (const auto& c : go.allComponents())
        for (const TypeInfo* t = reg.of(*c); t; t = reg.base(*t))
            if (t->name == typeName) return c.get();
    return nullptr;
}

// ------------------------------------------------------------------ registry

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

// Each TypeInfo is allocated separately, so references held by builders and `byType_` stay valid
// as `types_` grows. A repeated registration reuses the entry and keeps its first name, but
// clearing the lists invalidates FieldInfo and MethodInfo pointers taken earlier.
TypeInfo& TypeRegistry::addInfo(const char* name, std::type_index t) {
    for (auto& info : types_)
        if (info->type == t) {
            // Registered twice (two registration calls): start the field list afresh.
            info->fields.clear();
            info->groups.clear();
            info->methods.clear();
            return *info;
        }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = t;
    setTypeName(t, name);
    byType_[t] = info.get();
    types_.push_back(std::move(info));
    return *types_.back();
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Matches the exact type without trying bases. Walks up a base chain end here as well: a type
// without a declared base has `void` as its base type, which is not registered, so the result is
// null.
const TypeInfo* TypeRegistry::of(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

// The whole chain is searched for fields before any group, so a base's field wins over a derived
// type's group of the same name. Among fields, the most derived one wins.
const FieldInfo* TypeRegistry::field(const TypeInfo& t, std::string_view name) const {
    for (const TypeInfo* cur = &t; cur; cur = base(*cur))
        for (auto& f : cur->fields)
            if (f.name == name) return &f;
    for (const TypeInfo* cur = &t; cur; cur = base(*cur))
        for (auto& g : cur->groups)
            if (g.name == name) return &g;
    return nullptr;
}

const MethodInfo* TypeRegistry::method(const TypeInfo& t, std::string_view name) const {
    for (const TypeInfo* cur = &t; cur; cur = base(*cur))
        for (auto& m : cur->methods)
            if (m.name == name) return &m;
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::allTypes() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// The chain is gathered from derived to base and then walked backwards: C, B, A gives the fields
// of A, B, C. Groups are left out because their members are already fields. The pointers refer
// into the field vectors, so adding fields to a type later can invalidate them.
std::vector<const FieldInfo*> TypeRegistry::allFields(const TypeInfo& t) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* cur = &t; cur; cur = base(*cur)) chain.push_back(cur);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

}  // namespace engine
