#pragma once
// Collider: the abstract base of every collision shape on a scene object.
//
// A collider without a rigid body (on its object or a parent) is static: it follows its
// transform when moved, but nothing pushes it. Colliders on the same object as an enabled
// Rigidbody form that body's shape; colliders below a body's object (on children without a
// body of their own) follow their transforms like kinematic shapes and never touch their own
// body. A trigger volume (isTrigger) collides with nothing; it reports onTriggerEnter and
// onTriggerLeave to the components of both objects instead (see physics_world.h).
//
// Enabling or disabling the collider (Component::setEnabled) or its object takes it in or out of
// the physics world at once. Field setters take effect at once as well (the shape is rebuilt).
// The layer of the collider is its object's layer; the tag is its object's tag.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;
struct ColliderProxy;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    // Offset of the shape from the object's origin, in the object's local space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    // The rigid body that moves this collider: on its own object or the nearest parent that
    // has an enabled one. Null for static colliders.
    Rigidbody* attachedRigidbody() const;
    // True while the collider is part of the physics world (enabled on an active object).
    bool inWorld() const { return proxy_ != nullptr; }

protected:
    void onEnable() override;
    void onDisable() override;
    // Subclasses call this after changing a shape field.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0.f};
    ColliderProxy* proxy_ = nullptr;  // owned by the PhysicsWorld while in the world
};

}  // namespace engine
