/*
 * Registers the fields that every object has through its Transform, so that they can be read and
 * set by name like a component's. Pose fields bind straight to Transform's getters and setters,
 * while the parent and the object-level fields go through small functions that reach the
 * GameObject from the Transform. These setters answer with an error text, empty on success, and
 * check a value before changing anything.
 */
#include "engine/data/object_fields.h"

#include <optional>

#include "engine/core/world.h"
#include "engine/data/reflect.h"

namespace engine {

namespace {
// An object path or null, kept as text: the parent's setter resolves and checks it itself.
struct ObjectPathValue {
    std::optional<std::string> path;
};
}  // namespace

// Specialised outside the unnamed namespace, as C++ requires, and ahead of registerObjectFields,
// which needs it.
template <>
struct Codec<ObjectPathValue> {
    // Checks only the kind of JSON value; a path that leads nowhere passes here and is refused in
    // setParent.
    static bool read(const Json& j, ObjectPathValue& out, FieldContext& c) {
        if (json::isNull(j)) {
            out.path.reset();
            return true;
        }
        if (!json::isString(j)) {
            c.error("expected an object path (string) or null");
            return false;
        }
        out.path = json::asString(j);
        return true;
    }
    static void write(const ObjectPathValue& v, Json& j) {
        if (v.path) json::set(j, *v.path);
        else json::setNull(j);
    }
};

namespace {

ObjectPathValue parentOf(const Transform& t) {
    if (!t.parent()) return {};
    return {World::pathOf(t.parent()->gameObject())};
}

std::string setParent(Transform& t, const ObjectPathValue& v) {
    if (!v.path) {
        t.setParent(nullptr, true);
        return "";
    }
    // Looked up in the object's own world, which need not be the current one.
    GameObject* p = t.gameObject().world().findPath(*v.path);
    if (!p) return "no object at path '" + *v.path + "'";
    // Prevents a cycle: with Light under Body, giving Body the parent "Body/Light" finds Light, a
    // child of Body, and is refused with the hierarchy untouched.
    if (p->transform().isChildOf(t)) return "an object cannot be parented to itself or to one of its children";
    t.setParent(&p->transform(), true);
    return "";
}

}  // namespace

void registerObjectFields() {
    auto& r = TypeRegistry::instance();
    // GameObject is registered last, so finding it means Transform is there too and a repeated
    // call changes nothing.
    if (r.find("GameObject")) return;
    r.add<Transform>("Transform")
        .state("position", &Transform::position, &Transform::setPosition)
        .state("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .state("rotation", &Transform::rotation, &Transform::setRotation)
        .state("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .state("localScale", &Transform::localScale, &Transform::setLocalScale)
        .computed("parent", parentOf, setParent);
    r.addObjectView("GameObject")
        .computed("name", [](const Transform& t) { return t.gameObject().name(); },
                  [](Transform& t, const std::string& v) {
                      t.gameObject().setName(v);
                      return std::string();
                  })
        .computed("tag", [](const Transform& t) { return t.gameObject().tag(); },
                  [](Transform& t, const std::string& v) {
                      t.gameObject().setTag(v);
                      return std::string();
                  })
        .computed("layer", [](const Transform& t) { return t.gameObject().layer(); },
                  [](Transform& t, const int& v) {
                      // 32 is refused and the old layer stays. Both returns must be std::string,
                      // or the lambda's return type could not be deduced.
                      if (v < 0 || v > 31) return std::string("a layer is 0..31");
                      t.gameObject().setLayer(v);
                      return std::string();
                  })
        .computed("activeSelf", [](const Transform& t) { return t.gameObject().activeSelf(); },
                  [](Transform& t, const bool& v) {
                      t.gameObject().setActive(v);
                      return std::string();
                  })
        .computed("activeInHierarchy", [](const Transform& t) { return t.gameObject().activeInHierarchy(); }, nullptr);
}

}  // namespace engine
