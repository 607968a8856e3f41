#pragma once
// Weak handle to a scene object or component. Reads as empty once the target is destroyed;
// never dangles. Store handles, never raw pointers, for anything that outlives a frame.
#include <type_traits>
#include <typeinfo>

#include "engine/core/id.h"

namespace engine {

class Component;
class GameObject;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? static_cast<const Entity*>(p)->id() : Id{}) {}
    Handle(T& p) : id_(static_cast<const Entity&>(p).id()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& o) : id_(o.id()) {}

    // The target, or null when it was never set or has been destroyed.
    T* get() const {
        Entity* e = Registry::resolve(id_);
        if (!e) return nullptr;
        // A handle is only ever made from a T, and an id never names another entity: a live
        // id is a T. For the common bases that needs no check; for other types a check of the
        // exact type comes before the cast (the usual case, and cheaper), so an entity that is
        // part way through its destruction still answers as the cast would.
        if constexpr (std::is_same_v<T, Entity>) return e;
        else if constexpr (std::is_same_v<T, Component> || std::is_same_v<T, GameObject>) return static_cast<T*>(e);
        else if (typeid(*e) == typeid(T)) return static_cast<T*>(e);
        else return dynamic_cast<T*>(e);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    Id id() const { return id_; }
    void reset() { id_ = Id{}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a; }

private:
    Id id_{};
};

}  // namespace engine
