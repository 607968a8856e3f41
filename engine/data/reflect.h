#pragma once
// Per-component field lists ("reflection"), used by the scene/template loader and the console.
//
// Each component type registers a name, a factory and its fields in the order of its data model.
// Authored values (set in scene and template files) are `field`s; values the code assigns while
// the game runs are `state`: the console reads and writes both, a data file may only name fields
// (naming state is a load error at that key, with the file and JSON path).
//
//   void registerBombTypes(TypeRegistry& r) {
//       r.add<Bomb>("Bomb")
//           .field("body", &Bomb::body)                  // Handle<GameObject>: a path in the file
//           .field("lightBlinkInterval", &Bomb::lightBlinkInterval)
//           .field("explosionPrefab", &Bomb::explosionPrefab)  // shared_ptr<Template>: a resource path
//           .state("player", &Bomb::player)              // found at creation; never in a file
//           .property("HitPoints", &P::HitPoints, &P::SetHitPoints)
//           .method("Explode", &Bomb::Explode);
//   }
//
// Authored values that belong together live in a member struct (a group) that lists its members
// once; `group` registers each member as a field of the component under its own name, so data
// files and the console write them flat, as before they were grouped:
//
//   struct Voice {
//       float vocalVol = 0.7f;
//       std::shared_ptr<AudioClip> stayFx1;
//       template <class V> static void fields(V&& v) {
//           v("vocalVol", &Voice::vocalVol);
//           v("stayFx1", &Voice::stayFx1);
//       }
//   };
//   r.add<AI>("AI").group("voice", &AI::voice);      // the fields "vocalVol" and "stayFx1"
//
// The group's own name reads and writes all its members at once on the console, as an object
// (Codec<G>: absent keys keep their values); data files name the members, never the group.
//
// `property` reads and writes through member functions (an authored value whose setter does
// more than store); `state` takes a getter and setter pair the same way; a property with a
// null setter is read-only (state by nature: readable, never written from data or console).
// `computed` is run-time state through callables, for values that are no member of the type:
//
//   .computed("layer", [](const Transform& t) { return t.gameObject().layer(); },
//             [](Transform& t, const int& v) -> std::string {
//                 if (v < 0 || v > 31) return "a layer is 0..31";   // refused, with the reason
//                 t.gameObject().setLayer(v);
//                 return "";
//             })
//
// Value types a field may have: bool, int, float, double, std::string, Vec2, Vec3, Vec4, Quat
// (Euler degrees in data), Color ([r,g,b,a]), enums (as integers), Handle<T> (object path; the
// component T on that object), std::shared_ptr<R> for resources R, and std::vector of these.
// Add a value type by specialising Codec<T>.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/type_names.h"
#include "engine/data/json_access.h"
#include "engine/data/resources.h"

namespace engine {

// Where a value is being read: reports errors with the file and the JSON path, resolves object
// paths (possibly later, once the whole file exists) and loads resources.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual void error(const std::string& message) = 0;
    virtual void push(std::string_view segment) = 0;
    virtual void pop() = 0;
    // `apply` gets the object at `path` (null when the path is null) and returns an error text
    // or "" when it accepted it. A path that names no object is an error of the context.
    virtual void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) = 0;
    virtual std::shared_ptr<Resource> loadResource(std::type_index type, const std::string& path) = 0;
};

template <class T, class Enable = void>
struct Codec;  // static bool read(const Json&, T&, FieldContext&); static void write(const T&, Json&);

// A struct that lists its members for `group` and its codec (see above).
struct GroupMemberProbe {
    template <class M, class G>
    void operator()(const char*, M G::*) const {}
};
template <class G>
concept FieldGroup = std::is_class_v<G> && requires { G::fields(GroupMemberProbe{}); };
template <class P>
struct MemberPointerOf;
template <class M, class G>
struct MemberPointerOf<M G::*> {
    using Member = M;
    using Owner = G;
};

#define TD_BASIC_CODEC(T)                                         \
    template <>                                                   \
    struct Codec<T> {                                             \
        static bool read(const Json& j, T& out, FieldContext& c); \
        static void write(const T& v, Json& j);                   \
    };
TD_BASIC_CODEC(bool)
TD_BASIC_CODEC(int)
TD_BASIC_CODEC(unsigned)
TD_BASIC_CODEC(float)
TD_BASIC_CODEC(double)
TD_BASIC_CODEC(std::string)
TD_BASIC_CODEC(Vec2)
TD_BASIC_CODEC(Vec3)
TD_BASIC_CODEC(Vec4)
TD_BASIC_CODEC(Quat)
TD_BASIC_CODEC(Color)
#undef TD_BASIC_CODEC

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const Json& j, E& out, FieldContext& c) {
        int v = 0;
        if (!Codec<int>::read(j, v, c)) return false;
        out = static_cast<E>(v);
        return true;
    }
    static void write(const E& v, Json& j) { Codec<int>::write(static_cast<int>(v), j); }
};

std::string handlePath(Id id);  // absolute path of the object behind the id, "" if gone
// While one of these is alive, handlePath gives an exact token "#<index>:<generation>" instead
// of a path. Cloning uses it so that a copied reference names exactly the object it named, even
// among same-named siblings. Single-threaded, like the frame loop; scopes may nest.
class ExactHandleScope {
public:
    ExactHandleScope();
    ~ExactHandleScope();
    ExactHandleScope(const ExactHandleScope&) = delete;
    ExactHandleScope& operator=(const ExactHandleScope&) = delete;
};
// Reads a token written under an ExactHandleScope; false for anything else (a path).
bool parseExactHandle(std::string_view token, Id& out);

template <class T>
struct Codec<Handle<T>> {
    static bool read(const Json& j, Handle<T>& out, FieldContext& c) {
        if (json::isNull(j)) {
            out.reset();
            return true;
        }
        if (!json::isString(j)) {
            c.error("expected an object path (string) or null");
            return false;
        }
        Handle<T>* target = &out;
        c.resolveObject(json::asString(j), [target](GameObject* go) -> std::string {
            if (!go) {
                target->reset();
                return "";
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = Handle<T>(go);
            } else if constexpr (std::is_same_v<T, Transform>) {
                *target = Handle<T>(&go->transform());
            } else {
                T* comp = go->component<T>();
                if (!comp) return "object '" + go->name() + "' has no " + std::string(typeNameOf(typeid(T)));
                *target = Handle<T>(comp);
            }
            return "";
        });
        return true;
    }
    static void write(const Handle<T>& h, Json& j) {
        if (T* p = h.get()) {
            if constexpr (std::is_same_v<T, GameObject>) json::set(j, handlePath(p->id()));
            else json::set(j, handlePath(p->gameObject().id()));
        } else {
            json::setNull(j);
        }
    }
};

template <class R>
struct Codec<std::shared_ptr<R>, std::enable_if_t<std::is_base_of_v<Resource, R>>> {
    static bool read(const Json& j, std::shared_ptr<R>& out, FieldContext& c) {
        if (json::isNull(j)) {
            out.reset();
            return true;
        }
        if (!json::isString(j)) {
            c.error("expected a resource path (string) or null");
            return false;
        }
        auto r = std::dynamic_pointer_cast<R>(c.loadResource(std::type_index(typeid(R)), json::asString(j)));
        if (!r) return false;  // the context reported the missing asset
        out = std::move(r);
        return true;
    }
    static void write(const std::shared_ptr<R>& r, Json& j) {
        if (r) json::set(j, r->resourcePath());
        else json::setNull(j);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool read(const Json& j, std::vector<T>& out, FieldContext& c) {
        if (!json::isArray(j)) {
            c.error("expected an array");
            return false;
        }
        out.clear();
        out.resize(json::size(j));
        bool ok = true;
        for (size_t i = 0; i < out.size(); ++i) {
            c.push(std::to_string(i));
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                ok = Codec<bool>::read(json::at(j, i), b, c) && ok;
                out[i] = b;
            } else {
                ok = Codec<T>::read(json::at(j, i), out[i], c) && ok;
            }
            c.pop();
        }
        return ok;
    }
    static void write(const std::vector<T>& v, Json& j) {
        json::setArray(j);
        for (const auto& e : v) {
            if constexpr (std::is_same_v<T, bool>) Codec<bool>::write(bool(e), json::append(j));
            else Codec<T>::write(e, json::append(j));
        }
    }
};

// Codecs of small structs read and write them as JSON objects, a key per member:
//
//   bool Codec<Hit>::read(const Json& j, Hit& out, FieldContext& c) {
//       out = {};
//       if (json::isNull(j)) return true;
//       return ObjectReader(j, c, "a hit record").field("point", out.point).field("distance", out.distance).finish();
//   }
//   void Codec<Hit>::write(const Hit& v, Json& j) {
//       ObjectWriter(j).field("point", v.point).field("distance", v.distance);
//   }
//
// Absent keys leave their members as they are; a key that no field() or skip() names is an
// error of the file at that key.
class ObjectReader {
public:
    ObjectReader(const Json& j, FieldContext& c, const char* what) : j_(j), c_(c) {
        if (!json::isObject(j)) {
            c.error(std::string("expected ") + what + " (an object) or null");
            ok_ = false;
        }
    }
    template <class T>
    ObjectReader& field(const char* key, T& out) {
        known_.push_back(key);
        if (!ok_ && !json::isObject(j_)) return *this;
        if (const Json* v = json::member(j_, key)) {
            c_.push(key);
            ok_ = Codec<T>::read(*v, out, c_) && ok_;
            c_.pop();
        }
        return *this;
    }
    // A key that is accepted and not read (run-time state written for the console).
    ObjectReader& skip(const char* key) {
        known_.push_back(key);
        return *this;
    }
    bool finish() {
        for (const std::string& k : json::keys(j_)) {
            bool known = false;
            for (const std::string& n : known_) known = known || n == k;
            if (known) continue;
            c_.push(k);
            c_.error("unknown field");
            c_.pop();
            ok_ = false;
        }
        return ok_;
    }

private:
    const Json& j_;
    FieldContext& c_;
    std::vector<std::string> known_;
    bool ok_ = true;
};

class ObjectWriter {
public:
    explicit ObjectWriter(Json& j) : j_(j) { json::setObject(j); }
    template <class T>
    ObjectWriter& field(const char* key, const T& v) {
        Codec<T>::write(v, json::field(j_, key));
        return *this;
    }

private:
    Json& j_;
};

// A group as a JSON object, a key per member.
template <class G>
struct Codec<G, std::enable_if_t<FieldGroup<G>>> {
    static bool read(const Json& j, G& out, FieldContext& c) {
        ObjectReader r(j, c, "a group of values");
        G::fields([&](const char* key, auto member) { r.field(key, out.*member); });
        return r.finish();
    }
    static void write(const G& v, Json& j) {
        ObjectWriter w(j);
        G::fields([&](const char* key, auto member) { w.field(key, v.*member); });
    }
};

// ------------------------------------------------------------------ type registry

struct FieldInfo {
    std::string name;
    bool readOnly = false;  // the console reads it; nothing writes it by name
    bool state = false;     // run-time state: the console reads and writes it, data files may not name it
    bool group = false;     // a group of fields, read and written at once by the console only
    std::function<bool(Component&, const Json&, FieldContext&)> read;
    std::function<void(const Component&, Json&)> write;
    // Float fields and properties also go without JSON (clip curves write them every frame):
    // the same value as write/read with a finite number. Null for other types; setFloat also
    // for read-only values.
    std::function<float(const Component&)> getFloat;
    std::function<void(Component&, float)> setFloat;
};

struct MethodInfo {
    std::string name;
    size_t arity = 0;
    // Decodes `args` (a JSON array), calls, encodes a result into `result` (null for none).
    // A method that returns a Routine starts it on the component.
    std::function<bool(Component&, const Json& args, Json& result, FieldContext&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> make;  // null for abstract types
    std::function<bool(const Component&)> isInstance;
    // The fields every object answers for ("GameObject"): no component of its own; the fields
    // are read and written through the object's transform (see TypeRegistry::addObjectView).
    bool objectView = false;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> groups;  // found by name like fields; never copied or listed as one
    std::vector<MethodInfo> methods;
};

class TypeRegistry;

template <class C>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& r, TypeInfo& info) : reg_(r), info_(info) {}

    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, C>);
        info_.baseType = std::type_index(typeid(B));
        return *this;
    }

    // An authored value: read from scene and template files, read and written by the console.
    template <class M>
    TypeBuilder& field(const char* name, M C::*member) {
        return addMember(name, member, false);
    }
    // Run-time state: read and written by the console (and copied with a live object), refused
    // in data files.
    template <class M>
    TypeBuilder& state(const char* name, M C::*member) {
        return addMember(name, member, true);
    }

    // A group of authored values (see the top of this header): each member a field, in the
    // group's order, and the group a console view of them all.
    template <class G>
    TypeBuilder& group(const char* name, G C::*member) {
        static_assert(FieldGroup<G>, "a group lists its members in a static fields(visitor)");
        G::fields([&](const char* key, auto inner) {
            using M = typename MemberPointerOf<decltype(inner)>::Member;
            addAccess<M>(key, false, [member, inner](C& c) -> M& { return (c.*member).*inner; },
                         [member, inner](const C& c) -> const M& { return (c.*member).*inner; });
        });
        FieldInfo f;
        f.name = name;
        f.group = true;
        f.read = [member](Component& c, const Json& j, FieldContext& ctx) {
            return Codec<G>::read(j, static_cast<C&>(c).*member, ctx);
        };
        f.write = [member](const Component& c, Json& j) { Codec<G>::write(static_cast<const C&>(c).*member, j); };
        info_.groups.push_back(std::move(f));
        return *this;
    }

    // A value read and written through member functions (a setter that raises an event).
    // Pass nullptr as the setter for a read-only value.
    template <class G, class S>
    TypeBuilder& property(const char* name, G getter, S setter) {
        return addProperty(name, getter, setter, false);
    }
    // Run-time state read and written through member functions.
    template <class G, class S>
    TypeBuilder& state(const char* name, G getter, S setter) {
        return addProperty(name, getter, setter, true);
    }

    // Run-time state through callables: V get(const C&), and std::string set(C&, const V&)
    // returning "" or why the value is refused (nullptr: read-only).
    template <class G, class S>
    TypeBuilder& computed(const char* name, G get, S set) {
        using V = std::decay_t<decltype(get(std::declval<const C&>()))>;
        FieldInfo f;
        f.name = name;
        f.state = true;
        f.write = [get](const Component& c, Json& j) { Codec<V>::write(get(static_cast<const C&>(c)), j); };
        if constexpr (std::is_null_pointer_v<S>) {
            f.readOnly = true;
            f.read = [name](Component&, const Json&, FieldContext& ctx) {
                ctx.error(std::string(name) + " is read-only");
                return false;
            };
        } else {
            f.read = [set](Component& c, const Json& j, FieldContext& ctx) {
                V v{};
                if (!Codec<V>::read(j, v, ctx)) return false;
                std::string refused = set(static_cast<C&>(c), v);
                if (!refused.empty()) ctx.error(refused);
                return refused.empty();
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class... A>
    TypeBuilder& method(const char* name, R (C::*fn)(A...)) {
        return addMethod<R, A...>(name, [fn](C& c, std::decay_t<A>&... a) -> R { return (c.*fn)(a...); });
    }
    template <class R, class... A>
    TypeBuilder& method(const char* name, R (C::*fn)(A...) const) {
        return addMethod<R, A...>(name, [fn](C& c, std::decay_t<A>&... a) -> R { return (c.*fn)(a...); });
    }

private:
    template <class M>
    TypeBuilder& addMember(const char* name, M C::*member, bool state) {
        return addAccess<M>(name, state, [member](C& c) -> M& { return c.*member; },
                            [member](const C& c) -> const M& { return c.*member; });
    }
    // A field stored in the component: `ref` and `cref` reach it.
    template <class M, class Ref, class CRef>
    TypeBuilder& addAccess(const char* name, bool state, Ref ref, CRef cref) {
        FieldInfo f;
        f.name = name;
        f.state = state;
        f.read = [ref](Component& c, const Json& j, FieldContext& ctx) {
            return Codec<M>::read(j, ref(static_cast<C&>(c)), ctx);
        };
        f.write = [cref](const Component& c, Json& j) { Codec<M>::write(cref(static_cast<const C&>(c)), j); };
        if constexpr (std::is_same_v<M, float>) {
            f.getFloat = [cref](const Component& c) { return cref(static_cast<const C&>(c)); };
            f.setFloat = [ref](Component& c, float v) { ref(static_cast<C&>(c)) = v; };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class G, class S>
    TypeBuilder& addProperty(const char* name, G getter, S setter, bool state) {
        using V = std::decay_t<decltype((std::declval<const C&>().*getter)())>;
        FieldInfo f;
        f.name = name;
        f.state = state;
        f.write = [getter](const Component& c, Json& j) { Codec<V>::write((static_cast<const C&>(c).*getter)(), j); };
        if constexpr (std::is_same_v<V, float>) {
            f.getFloat = [getter](const Component& c) { return (static_cast<const C&>(c).*getter)(); };
            if constexpr (!std::is_null_pointer_v<S>) f.setFloat = [setter](Component& c, float v) { (static_cast<C&>(c).*setter)(v); };
        }
        if constexpr (std::is_null_pointer_v<S>) {
            f.readOnly = true;
            f.read = [name](Component&, const Json&, FieldContext& ctx) {
                ctx.error(std::string(name) + " is read-only");
                return false;
            };
        } else {
            f.read = [setter](Component& c, const Json& j, FieldContext& ctx) {
                V v{};
                if (!Codec<V>::read(j, v, ctx)) return false;
                (static_cast<C&>(c).*setter)(v);
                return true;
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class... A, class F>
    TypeBuilder& addMethod(const char* name, F invoke) {
        MethodInfo m;
        m.name = name;
        m.arity = sizeof...(A);
        m.call = [invoke, name](Component& comp, const Json& args, Json& result, FieldContext& ctx) -> bool {
            if (json::size(args) != sizeof...(A) || (sizeof...(A) > 0 && !json::isArray(args))) {
                ctx.error(std::string(name) + " takes " + std::to_string(sizeof...(A)) + " argument(s)");
                return false;
            }
            std::tuple<std::decay_t<A>...> vals{};
            bool ok = true;
            size_t i = 0;
            std::apply([&](auto&... v) {
                ((ok = ok && readArg(args, i++, v, ctx)), ...);
            }, vals);
            if (!ok) return false;
            C& c = static_cast<C&>(comp);
            if constexpr (std::is_void_v<R>) {
                std::apply([&](auto&... v) { invoke(c, v...); }, vals);
                json::setNull(result);
            } else if constexpr (std::is_same_v<R, Routine>) {
                Routine r = std::apply([&](auto&... v) { return invoke(c, v...); }, vals);
                c.startRoutine(std::move(r));
                json::setNull(result);
            } else {
                R r = std::apply([&](auto&... v) { return invoke(c, v...); }, vals);
                Codec<std::decay_t<R>>::write(r, result);
            }
            return true;
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class V>
    static bool readArg(const Json& args, size_t i, V& v, FieldContext& ctx) {
        ctx.push(std::to_string(i));
        bool ok = Codec<V>::read(json::at(args, i), v, ctx);
        ctx.pop();
        return ok;
    }

    TypeRegistry& reg_;
    TypeInfo& info_;
};

// Calls a method registered for the component's type (or a base) by name, with plain
// arguments encoded through their codecs, as the console and data-bound handlers do. Lets one
// subsystem reach another's component without including it. False (logged) when the type has
// no such method or the arguments do not fit; a returned value is dropped.
// `where` names the caller in log lines (default: the component type and method).
bool callMethodArgs(Component& c, std::string_view method, const Json& args, const std::string& where = "");
template <class... A>
bool callMethod(Component& c, std::string_view method, const A&... args) {
    JsonBox box;
    json::setArray(box.get());
    (Codec<A>::write(args, json::append(box.get())), ...);
    return callMethodArgs(c, method, box.get());
}
// The first component of `go` whose registered type, or one of its bases, is named `typeName`.
Component* componentOfType(const GameObject& go, std::string_view typeName);

class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class C>
    TypeBuilder<C> add(const char* name) {
        TypeInfo& info = addInfo(name, std::type_index(typeid(C)));
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info.make = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        return TypeBuilder<C>(*this, info);
    }

    // The fields every object answers for under `name`, read and written through its transform
    // (GameObject's name, tag, layer, ...). Such a type is never made from data.
    TypeBuilder<Transform> addObjectView(const char* name) {
        TypeInfo& info = addInfo(name, std::type_index(typeid(GameObject)));
        info.objectView = true;
        info.isInstance = [](const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; };
        return TypeBuilder<Transform>(*this, info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* of(std::type_index t) const;
    const TypeInfo* of(const Component& c) const { return of(std::type_index(typeid(c))); }
    const TypeInfo* base(const TypeInfo& t) const { return of(t.baseType); }
    // Searches the type and its bases: fields, then groups.
    const FieldInfo* field(const TypeInfo& t, std::string_view name) const;
    const MethodInfo* method(const TypeInfo& t, std::string_view name) const;
    // Every field of the type, bases first.
    std::vector<const FieldInfo*> allFields(const TypeInfo& t) const;
    // Every registered type, in the order of registration.
    std::vector<const TypeInfo*> allTypes() const;

private:
    TypeInfo& addInfo(const char* name, std::type_index t);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace engine
