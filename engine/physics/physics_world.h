#pragma once
// PhysicsWorld: the engine system that owns the Bullet world of one engine::World
// (world.system<PhysicsWorld>()). Bullet's types stay inside this folder's .cpp files (through
// the private physics_impl.h).
//
// Each fixed step (World frame order, step 4):
//   1. static and kinematic shapes take their transforms' poses; a dynamic body whose
//      transform was moved by code is placed there; layer changes are applied
//   2. Bullet steps once by the fixed time step
//   3. dynamic bodies write their poses to their transforms
//   4. touching pairs that involve a trigger volume are compared with the previous step's;
//      after the step, onTriggerLeave and then onTriggerEnter go to every enabled component of
//      BOTH objects (each gets the other object's collider), once per begin and end of contact.
// A collider disabled or destroyed while it touches a trigger reports the leave at once, from
// its onDisable. Game code never runs inside Bullet's step.
//
// Trigger contacts and collisions are only considered when at least one of the two colliders
// is moved by a rigid body (a dynamic or kinematic Rigidbody on its object or a parent); two
// static colliders, or a static trigger and a static collider, never report anything. Two
// colliders moved by the same rigid body never touch each other.
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World& w);
    ~PhysicsWorld() override;

    void fixedStep(World&, float dt) override;

    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggers triggers);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                       QueryTriggers triggers);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit, float maxDistance,
                    int layerMask, QueryTriggers triggers);
    std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                          int layerMask, QueryTriggers triggers);
    std::vector<Collider*> overlapSphere(const Vec3& centre, float radius, int layerMask, QueryTriggers triggers);

    void ignoreLayerCollision(int a, int b, bool ignore);
    bool layerCollisionIgnored(int a, int b) const;
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    bool collisionIgnored(const Collider& a, const Collider& b) const;
    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
    void syncTransforms();

    // Number of colliders in the world (for tests and the console).
    size_t colliderCount() const;
    // Casts asked for, and those answered again from an identical cast made while nothing it
    // could meet changed (for tests and benchmarks).
    struct CastCounts {
        uint64_t asked = 0, reused = 0;
    };
    CastCounts castCounts() const;

    // For benchmarks: the underlying btDiscreteDynamicsWorld, as an opaque pointer.
    void* nativeWorld();

    // Internal, for Collider and Rigidbody.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
