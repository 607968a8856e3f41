// Copying a live object tree: instantiate(const GameObject&, ...).
//
// Every registered field of every component is written to JSON and read back into the copy
// through the same codecs the files use. Handles are written as exact id tokens
// (ExactHandleScope), so a reference into the copied tree lands on the copy of its target and a
// reference outside stays on the original target, even among same-named objects.
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/load_context.h"
#include "engine/data/loader.h"

namespace engine {

namespace {

class CloneContext : public detail::ErrorContext {
public:
    CloneContext(std::vector<std::string>& errors, const std::unordered_map<Id, GameObject*>& map, World& w)
        : ErrorContext(errors), map_(map), world_(w) {}

    void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) override {
        GameObject* go = nullptr;
        Id id;
        if (parseExactHandle(path, id)) {
            go = dynamic_cast<GameObject*>(Registry::resolve(id));
            if (auto it = map_.find(id); it != map_.end()) go = it->second;
        } else if (!path.empty()) {
            // A codec of its own that wrote a plain path: resolve it in the world.
            go = world_.findPath(path);
            if (!go) {
                error("no object at path '" + path + "'");
                return;
            }
        }
        std::string e = apply(go);
        if (!e.empty()) error(e);
    }

private:
    const std::unordered_map<Id, GameObject*>& map_;
    World& world_;
};

struct CopyPair {
    const Component* from;
    Component* to;
    const TypeInfo* type;
};

GameObject& copyTree(World& w, const GameObject& o, Transform* parent, std::unordered_map<Id, GameObject*>& map,
                     std::vector<CopyPair>& pairs) {
    GameObject& c = w.createObject(o.name(), parent);
    c.setTag(o.tag());
    c.setLayer(o.layer());
    const Transform& ot = o.transform();
    c.transform().setLocalPosition(ot.localPosition());
    c.transform().setLocalRotation(ot.localRotation());
    c.transform().setLocalScale(ot.localScale());
    map[o.id()] = &c;
    const auto& comps = o.allComponents();
    for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the transform, copied above
        const Component& from = *comps[i];
        const TypeInfo* ti = TypeRegistry::instance().of(from);
        if (!ti || !ti->make) {
            Log::warning("copy of '" + o.name() + "': component " + std::string(from.typeName()) +
                         " is not registered for data and is left out");
            continue;
        }
        Component& to = c.addComponent(ti->make());
        if (!from.enabled()) to.setEnabled(false);
        pairs.push_back(CopyPair{&from, &to, ti});
    }
    // Snapshot: the copy is made detached, so the original's children cannot change under us.
    std::vector<Transform*> kids = ot.children();
    for (Transform* k : kids) copyTree(w, k->gameObject(), &c.transform(), map, pairs);
    if (!o.activeSelf()) c.setActive(false);
    return c;
}

}  // namespace

GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    World& w = original.world();
    std::vector<std::string> errors;
    std::unordered_map<Id, GameObject*> map;
    std::vector<CopyPair> pairs;
    GameObject* root = nullptr;
    {
        World::Batch batch(w);
        root = &copyTree(w, original, nullptr, map, pairs);
        root->transform().setLocalPosition(position);
        root->transform().setLocalRotation(rotation);
        {
            ExactHandleScope exact;
            CloneContext ctx(errors, map, w);
            const std::string file = "copy of '" + original.name() + "'";
            std::string pointer;
            for (const CopyPair& p : pairs) {
                for (const FieldInfo* f : TypeRegistry::instance().allFields(*p.type)) {
                    if (f->readOnly || !f->read || !f->write) continue;
                    Json j;
                    f->write(*p.from, j);
                    pointer = "/" + p.type->name + "/" + f->name;
                    ctx.at(file, pointer);
                    f->read(*p.to, j, ctx);
                }
            }
        }
        if (parent) root->transform().setParent(parent, false);
    }
    for (const auto& e : errors) Log::error(e);
    return *root;
}

}  // namespace engine
