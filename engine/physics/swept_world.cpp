/*
 * Adds the sweep for fast non-convex bodies around Bullet's own integration step. Start positions
 * are recorded first, then Bullet moves all bodies, and then each recorded body that went far
 * enough has a sphere cast from start to end. SweepHit decides which surfaces count, and the
 * nearest one sets how far along the path the body is put back.
 */
#include "engine/physics/swept_world.h"

namespace engine {

namespace {

// The nearest solid surface the sphere of `me` meets on its way, with the same filters as the
// body's own contacts (layers, ignored pairs); triggers, and surfaces it moves away from, are
// passed through.
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
    SweepHit(btCollisionObject* me, const btVector3& from, const btVector3& to, btOverlappingPairCache* pairs,
             btDispatcher* dispatcher)
        : ClosestConvexResultCallback(from, to), me(me), pairs(pairs), dispatcher(dispatcher) {
        // The sweep takes over the body's own layer bits, so the body must already be in the
        // broadphase.
        m_collisionFilterGroup = me->getBroadphaseHandle()->m_collisionFilterGroup;
        m_collisionFilterMask = me->getBroadphaseHandle()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
        if (pairs->getOverlapFilterCallback() && !pairs->needsBroadphaseCollision(proxy, me->getBroadphaseHandle()))
            return false;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return dispatcher->needsCollision(me, other) && dispatcher->needsResponse(me, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override {
        // Returning 1 without calling the base leaves the closest fraction as it was, so the sweep
        // goes on to surfaces farther along.
        if (hit.m_hitCollisionObject == me || !hit.m_hitCollisionObject->hasContactResponse()) return 1;
        const btVector3 normal = normalInWorldSpace ? hit.m_hitNormalLocal
                                                    : hit.m_hitCollisionObject->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
        // Moving down (0, -1, 0) onto a floor with normal (0, 1, 0) gives -1 and counts. Without
        // this test a body touching a surface could be held there while it moves away.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;  // leaving it
        return ClosestConvexResultCallback::addSingleResult(hit, normalInWorldSpace);
    }

    btCollisionObject* me;
    btOverlappingPairCache* pairs;
    btDispatcher* dispatcher;
};

}  // namespace

void SweptDynamicsWorld::integrateTransforms(btScalar timeStep) {
    swept_.clear();
    if (getDispatchInfo().m_useContinuous)
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            // Convex shapes are left out because the base class sweeps them itself.
            if (b->isActive() && !b->isStaticOrKinematicObject() && b->getCcdSquareMotionThreshold() > 0 &&
                b->getCcdSweptSphereRadius() > 0 && !b->getCollisionShape()->isConvex())
                swept_.emplace_back(b, b->getWorldTransform().getOrigin());
        }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (auto& [body, from] : swept_) {
        btTransform moved = body->getWorldTransform();
        const btVector3 to = moved.getOrigin();
        // Both sides are squared: with a threshold of 0.5 (0.25 squared), a move of 0.4 gives 0.16
        // and is skipped, while 0.6 gives 0.36 and is swept.
        if ((to - from).length2() <= body->getCcdSquareMotionThreshold()) continue;
        btSphereShape sphere(body->getCcdSweptSphereRadius());
        SweepHit hit(body, from, to, getBroadphase()->getOverlappingPairCache(), getDispatcher());
        convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                        hit, getDispatchInfo().m_allowedCcdPenetration);
        if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
        // Only the position is pulled back; the step's rotation and the velocity stay. From 0 to
        // -10 with a fraction of 0.3, the body ends at -3.
        moved.setOrigin(from.lerp(to, hit.m_closestHitFraction));
        body->proceedToTransform(moved);
    }
}

}  // namespace engine
