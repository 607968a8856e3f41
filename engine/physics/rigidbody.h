#pragma once
// Rigidbody: puts its object under the physics simulation.
//
// The body's shape is the colliders on its own object (their centres are offsets from the
// object's origin, which is also the body's centre of mass). A dynamic body is moved by the
// solver, and its transform is written after every fixed step; moving its transform from code
// teleports it. A kinematic body follows its transform and pushes dynamic bodies, but forces
// do not move it. A disabled Rigidbody leaves its colliders static.
//
// Forces and impulses act at the next fixed step; Force and Acceleration last for that one
// step (add them every fixed tick for a steady push).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct BodyProxy;

enum class ForceMode {
    Force,           // newtons over the next step (mass matters)
    Acceleration,    // metres per second² over the next step (mass ignored)
    Impulse,         // an instant change of momentum (mass matters)
    VelocityChange,  // an instant change of velocity (mass ignored)
};

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void setMass(float m);  // kilograms, at least 1e-4
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    // Linear and angular drag per second (0 = none): v *= 1 / (1 + drag × dt) each step.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    // Stops the solver from rotating the body.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    Vec3 velocity() const;  // world metres per second
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // world radians per second (axis × rate)
    void setAngularVelocity(const Vec3& w);
    Vec3 position() const;  // the body's position (its object's, at the last step)

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: also turns the body about its centre of mass.
    void addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);
    // A push away from `centre`: full strength at the centre, falling linearly to zero at
    // `radius` (radius 0: no falloff, any distance). The direction is taken from a point
    // `upwardsModifier` below the centre, which lifts bodies upwards. Bodies farther than
    // `radius` are untouched.
    void addExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Sleep: a sleeping body is not simulated until something touches it, a force or a
    // velocity is given, or wakeUp is called.
    void sleep();
    void wakeUp();
    bool isSleeping() const;

    // Moves the body to a position at the next step: a kinematic body sweeps there (pushing
    // what is in the way); a dynamic body is placed there.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    void changed();
    float mass_ = 1.f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    Vec3 velocity_{0.f};         // kept while the body is out of the world
    Vec3 angularVelocity_{0.f};
    BodyProxy* proxy_ = nullptr;  // owned by the PhysicsWorld while in the world
};

}  // namespace engine
