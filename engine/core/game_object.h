#pragma once
// A scene object: name, tag, layer, active flag, a transform and components. Objects are made
// and destroyed through the World (world.h); everything else holds them by Handle.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/type_match.h"

namespace engine {

class GameObject : public Entity {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating calls onDisable of every enabled component below and stops their routines;
    // activating calls onEnable again (not onCreate, not onStart).
    void setActive(bool on);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    bool isSurvivor() const;  // survives scene changes (set on its root with World::keepAcrossScenes)
    bool isBeingDestroyed() const { return destroying_; }
    // World::destroy was called on it or an object above it, and the frame has not ended yet.
    bool isWaitingForDestroy() const { return destroyPending_; }

    // Adds a component. Outside a creation batch its onCreate (and onEnable, when active) run
    // before this returns.
    template <class T, class... A>
    T& addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T> T* component() const {
        for (const auto& c : components_)
            if (auto* t = matchCast<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = matchCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // Self first, then children depth-first in order. Inactive objects are skipped unless asked.
    template <class T> T* componentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = component<T>()) return t;
        for (Transform* ch : transform_->children())
            if (T* t = ch->gameObject().componentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> componentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then each parent up to the root.
    template <class T> T* componentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().template component<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& allComponents() const { return components_; }

private:
    friend class World;
    friend class Component;
    GameObject(World& w, std::string name);
    Component& attach(std::unique_ptr<Component> c);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = matchCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (Transform* ch : transform_->children()) ch->gameObject().collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survivor_ = false;
    bool destroying_ = false;
    bool destroyPending_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    size_t slot_ = 0;  // index in the world's owner list
};

template <class T> T* Component::component() const { return owner_->component<T>(); }
template <class T> T* Component::componentInChildren(bool inc) const { return owner_->componentInChildren<T>(inc); }
template <class T> T* Component::componentInParent() const { return owner_->componentInParent<T>(); }

}  // namespace engine
