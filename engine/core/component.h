#pragma once
// Base of every behaviour attached to a scene object.
//
// Lifecycle (see world.h for the frame order):
//   onCreate   once, when the component is made (template instantiation, scene load, add)
//   onEnable   whenever it becomes enabled on an active object (also right after onCreate)
//   onStart    once, before its first frame tick
//   onTick / onLateTick / onFixedTick   while enabled on an active object
//   onDisable  whenever it stops being enabled-and-active (also before onDestroy)
//   onDestroy  once, when it or its object is destroyed
// A component waiting for its deferred destruction (it, its object or an object above it was
// destroyed this frame) gets no more onEnable, onStart or ticks: a duplicate that destroys
// itself at creation never plays a frame.
//   onTriggerEnter / onTriggerLeave   a collider entered or left a trigger volume of this object,
//                                     or this object's collider entered or left another's
// Components hold no constructor logic beyond field defaults.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/id.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;

class Component : public Entity {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // The registered type name (the name used in data files and by the console).
    std::string_view typeName() const;

    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle h) const;

    template <class T> T* component() const;
    template <class T> T* componentInChildren(bool includeInactive = false) const;
    template <class T> T* componentInParent() const;

protected:
    friend class World;
    friend class GameObject;
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // The defaults note that the type has no such tick, so the world's pass for it skips this
    // component from then on.
    virtual void onTick() { noTick(kNoTick); }
    virtual void onLateTick() { noTick(kNoLateTick); }
    virtual void onFixedTick() { noTick(kNoFixedTick); }
    virtual void onDisable() {}
    virtual void onDestroy() {}

public:
    // Called by the physics layer after the step that saw the contact begin or end.
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerLeave(Collider& other) {}

private:
    enum : uint8_t { kNoTick = 1, kNoLateTick = 2, kNoFixedTick = 4 };
    void noTick(uint8_t pass);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran without a matching onDisable
    bool destroyed_ = false;
    bool destroyPending_ = false;  // World::destroy was called on it; gone at the frame's end
    uint8_t noTicks_ = 0;          // kNo* bits: tick passes its type does not override
};

}  // namespace engine
