#pragma once
// Private to engine/physics: the Bullet world with continuous collision for every body.
//
// Bullet sweeps a fast body (one that moves farther in a step than its CCD threshold) only when
// its shape is convex; every body here is a compound of its colliders, so this world sweeps
// those itself. After Bullet moves the bodies, a fast compound body's CCD sphere is cast along
// the step, and a body whose sphere met something solid is put back where it met it, as Bullet
// does for a convex body: the next step's contacts then stop it at the surface instead of past it.
#include <btBulletDynamicsCommon.h>

#include <utility>
#include <vector>

namespace engine {

class SweptDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    std::vector<std::pair<btRigidBody*, btVector3>> swept_;  // fast compound bodies and their start
};

}  // namespace engine
