// The rigid body calls: settings, velocities and forces go to the body's Bullet object when it
// exists (pending rebuilds are flushed first), and are kept on the component otherwise.
#include <algorithm>

#include "engine/physics/physics_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
// The flush comes before the body is read, because a pending rebuild can create or replace the
// Bullet object. Callers therefore fetch the pointer anew in each call and do not store it. Null
// means the component's fields are all there is.
btRigidBody* liveBody(const Rigidbody& rb, BodyProxy* proxy) {
    if (!proxy) return nullptr;
    if (auto* pw = rb.world().findSystem<PhysicsWorld>()) pw->impl().flush();
    return proxy->body.get();
}
}  // namespace

void Rigidbody::onEnable() { world().system<PhysicsWorld>().addBody(*this); }
void Rigidbody::onDisable() {
    if (auto* pw = world().findSystem<PhysicsWorld>()) pw->removeBody(*this);
}
void Rigidbody::changed() {
    // Without a proxy there is no body to update, so the new value simply stays in its field.
    if (!proxy_) return;
    if (auto* pw = world().findSystem<PhysicsWorld>()) pw->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
    // Bullet treats a mass of zero as static, so setMass(0) stores 0.0001 instead.
    mass_ = std::max(m, 1e-4f);
    changed();
}
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    changed();
    // wakeUp flushes the change first and then activates the body. A body asleep in mid-air would
    // otherwise not start to fall when gravity is turned on.
    wakeUp();
}
void Rigidbody::setIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    changed();
}
void Rigidbody::setDrag(float d) {
    drag_ = std::max(d, 0.f);
    changed();
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.f);
    changed();
}
void Rigidbody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    changed();
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = liveBody(*this, proxy_)) return toVec(b->getLinearVelocity());
    return velocity_;
}
void Rigidbody::setVelocity(const Vec3& v) {
    // The field is written first, so the value is kept even when there is no Bullet body or the
    // body is kinematic.
    velocity_ = v;
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) {
        b->setLinearVelocity(toBt(v));
        b->activate(true);
    }
}
Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = liveBody(*this, proxy_)) return toVec(b->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) {
        b->setAngularVelocity(toBt(w));
        b->activate(true);
    }
}
Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    btRigidBody* b = liveBody(*this, proxy_);
    if (!b || isKinematic_) return;
    // Bullet does not integrate sleeping bodies, so the body is woken before the push is added.
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
        // The solver divides by mass, and multiplying here cancels that: f = 3 on a 2 kg body
        // becomes 6 N, which gives 3 m/s² again.
        case ForceMode::Acceleration: b->applyCentralForce(toBt(f * mass_)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + toBt(f)); break;
    }
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    btRigidBody* b = liveBody(*this, proxy_);
    if (!b || isKinematic_) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(toBt(t)); break;
        case ForceMode::Acceleration: b->applyTorque(toBt(t * mass_)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(toBt(t)); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + toBt(t)); break;
    }
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode) {
    btRigidBody* b = liveBody(*this, proxy_);
    if (!b || isKinematic_) return;
    b->activate(true);
    // Bullet wants the offset from the centre of mass in world axes, not the point itself: point
    // (1, 2, 0) on a body centred at (1, 0, 0) gives (0, 2, 0).
    btVector3 rel = toBt(point) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: b->applyForce(toBt(f * mass_), rel); break;
        case ForceMode::Impulse: b->applyImpulse(toBt(f), rel); break;
        // An impulse of f × mass changes the linear velocity by exactly f; the offset adds spin on
        // top.
        case ForceMode::VelocityChange: b->applyImpulse(toBt(f * mass_), rel); break;
    }
}

void Rigidbody::addExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier, ForceMode mode) {
    btRigidBody* b = liveBody(*this, proxy_);
    if (!b || isKinematic_) return;
    Vec3 pos = toVec(b->getCenterOfMassPosition());
    float dist = glm::length(pos - centre);
    if (radius > 0 && dist > radius) return;
    // Distance is measured from the real centre, not the lowered point. With force 100, radius 10
    // and distance 4 the falloff is 0.6, so the push is 60.
    float falloff = radius > 0 ? 1.f - dist / radius : 1.f;
    Vec3 from = centre - math::kUp * upwardsModifier;
    Vec3 dir = math::normalize(pos - from);
    // A zero direction would lose the push altogether, so it goes straight up.
    if (glm::dot(dir, dir) == 0) dir = math::kUp;
    addForce(dir * (force * falloff), mode);
}

void Rigidbody::sleep() {
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) {
        // Velocities are cleared so that the body does not resume its old motion when it wakes.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->forceActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::wakeUp() {
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) b->activate(true);
}
bool Rigidbody::isSleeping() const {
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) return !b->isActive();
    return false;
}

void Rigidbody::movePosition(const Vec3& p) { transform().setPosition(p); }
void Rigidbody::moveRotation(const Quat& q) { transform().setRotation(q); }

Rigidbody* Collider::attachedRigidbody() const {
    if (proxy_) {
        if (auto* pw = world().findSystem<PhysicsWorld>()) pw->impl().flush();
        // Tested again because the flush may have changed the proxy.
        if (proxy_) return proxy_->mover;
    }
    // Outside the physics world the answer comes from the hierarchy: the nearest enabled
    // Rigidbody, starting with the collider's own object.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().components<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

}  // namespace engine
