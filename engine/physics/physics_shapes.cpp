// Shapes and Bullet objects: a collider's shape at its object's scale, and the objects of an
// engine object rebuilt from its colliders and rigid body (a body's solid colliders become the
// children of one compound shape; triggers and colliders without a body stand alone).
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {

// Bullet's damping factor per second that matches v *= 1 / (1 + drag × dt) for one step.
float bulletDamping(float drag, float dt) {
    // Bullet scales velocity by (1 - damping)^dt each step, so the wanted per-step factor is
    // raised to 1/dt. With drag 1 and dt 0.02 the factor is 1/1.02 = 0.980, its 50th power 0.372,
    // and the damping 0.628. The result fits only the dt it was made for.
    if (drag <= 0 || dt <= 0) return 0;
    float perStep = 1.f / (1.f + drag * dt);
    return math::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

}  // namespace

Rigidbody* PhysicsWorld::Impl::moverOf(const Collider& c) const {
    // Starts at the collider's own object and climbs to the root, so the nearest rigid body wins.
    // Bodies without a proxy are passed over and the search goes on above them.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().components<Rigidbody>())
            if (rb->proxy_) return rb;
    return nullptr;
}

void PhysicsWorld::Impl::detachObject(ColliderProxy& p) {
    ++version;  // what a query meets changes
    assert(!stepping && "the physics world is locked while it steps");
    // The object leaves the Bullet world before it is destroyed, because the world keeps a plain
    // pointer to it. A part of a body has no object of its own; only its link is cleared here, and
    // the compound keeps the child shape until teardown() drops it.
    if (p.object) {
        dynamics->removeCollisionObject(p.object.get());
        p.object.reset();
    }
    p.body = nullptr;
    p.child = -1;
}

// Builds the collider's shape at the given scale. Parts of a body need convex shapes.
void PhysicsWorld::Impl::buildShape(ColliderProxy& p, const Vec3& scale, bool convexOnly) {
    Collider& c = *p.collider;
    // The shape goes first: a mesh shape points into meshArray, which points into the vertex and
    // index vectors. The caller must already have detached every Bullet object using the old
    // shape, as rebuild() does through teardown().
    p.shape.reset();
    p.meshArray.reset();
    p.meshVerts.clear();
    p.meshIndices.clear();
    // Boxes, spheres and capsules use the absolute scale, since a mirrored object must not give
    // negative extents. The mesh branch uses the signed scale, so its vertices are mirrored.
    const Vec3 s = glm::abs(scale);
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // Bullet takes half extents. Size (2, 1, 0) at scale (1, 3, 1) gives (1, 1.5, 0.0001): the
        // lower limit keeps a flat box from having no thickness.
        Vec3 h = glm::max(glm::abs(box->size()) * s * 0.5f, Vec3(1e-4f));
        auto shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
        // Bullet keeps the outer surface at the half extents; a margin larger than the box
        // would round it.
        shape->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
        p.shape = std::move(shape);
    } else if (auto* sph = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere cannot be stretched, so the largest axis scale applies: radius 0.5 at scale (1,
        // 2, 1) becomes 1.
        float r = std::max(std::fabs(sph->radius()) * std::max(s.x, std::max(s.y, s.z)), 1e-4f);
        p.shape = std::make_unique<btSphereShape>(r);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        // `direction` is 0, 1 or 2 for x, y or z and also indexes the scale below. The radius
        // grows with the larger scale of the two axes across the capsule, the height with the
        // scale along it.
        int axis = cap->direction();
        float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(std::fabs(cap->radius()) * other, 1e-4f);
        float h = std::fabs(cap->height()) * s[axis];
        // The collider's height includes both round caps, while Bullet wants only the part between
        // them. Height 2 with radius 0.5 leaves 1; height 1 with radius 0.8 would leave -0.6, so
        // it becomes 0 and the capsule is a sphere.
        float cyl = std::max(h - 2.f * r, 0.f);
        if (axis == 0) p.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2) p.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else p.shape = std::make_unique<btCapsuleShape>(r, cyl);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        const auto& v = mesh->vertices();
        const auto& t = mesh->triangles();
        p.meshVerts.reserve(v.size());
        for (const Vec3& x : v) p.meshVerts.emplace_back(x.x * scale.x, x.y * scale.y, x.z * scale.z);
        bool dropped = false;
        // Takes whole triples only. Of 7 indices the last is left over, and the size check after
        // the loop makes that log the warning too.
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            int a = t[i], b = t[i + 1], d = t[i + 2];
            int n = int(v.size());
            if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
                dropped = true;
                continue;
            }
            p.meshIndices.insert(p.meshIndices.end(), {a, b, d});
        }
        if (dropped || t.size() % 3)
            Log::warning("MeshCollider on '" + World::pathOf(c.gameObject()) + "': triangles: indices out of range dropped");
        // The hull is also the fallback for a static mesh without a single valid triangle. It is
        // built from all vertices, including those that no kept triangle uses.
        if (convexOnly || p.meshIndices.empty()) {
            auto hull = std::make_unique<btConvexHullShape>();
            // `false` puts off the bounds update for each point; recalcLocalAabb() does it once at
            // the end. Without vertices a single point at the origin stands in, so the hull is not
            // empty.
            for (const btVector3& x : p.meshVerts) hull->addPoint(x, false);
            if (p.meshVerts.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            p.shape = std::move(hull);
        } else {
            // Bullet copies none of this data: it reads the proxy's vectors through these pointers
            // and strides, so they must not be resized or freed while the shape exists. The vertex
            // stride is a whole btVector3, which is wider than its three coordinates.
            p.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(p.meshIndices.size() / 3), p.meshIndices.data(), int(3 * sizeof(int)), int(p.meshVerts.size()),
                reinterpret_cast<btScalar*>(p.meshVerts.data()), int(sizeof(btVector3)));
            p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshArray.get(), true);
        }
    } else {
        p.shape = std::make_unique<btSphereShape>(1e-4f);  // an unknown collider type: a point
    }
    // A shape's user pointer is the ColliderProxy, while a collision object's is an ObjectInfo.
    // The two must not be mixed up when cast back.
    p.shape->setUserPointer(&p);
}

btTransform PhysicsWorld::Impl::poseOf(const Transform& t, const Vec3& localOffset) {
    return poseAt(t.position(), t.rotation(), t.lossyScale(), localOffset);
}

btTransform PhysicsWorld::Impl::poseAt(const Vec3& pos, const Quat& rot, const Vec3& scale, const Vec3& localOffset) {
    // The offset is scaled, then rotated, then added: position (10, 0, 0), scale 2, offset (1, 0,
    // 0) and a quarter turn about z give (10, 2, 0). The scale itself is not in the result; it is
    // built into the shape.
    return btTransform(toBt(rot), toBt(pos + rot * (localOffset * scale)));
}

void PhysicsWorld::Impl::teardown(GameObject& go) {
    ++version;  // what a query meets changes
    for (Collider* c : go.components<Collider>())
        if (c->proxy_) detachObject(*c->proxy_);
    for (Rigidbody* rb : go.components<Rigidbody>()) {
        BodyProxy* b = rb->proxy_;
        // A second teardown finds no body and leaves the motion saved by the first one intact for
        // the next rebuild().
        if (!b || !b->body) continue;
        b->savedVelocity = toVec(b->body->getLinearVelocity());
        b->savedAngular = toVec(b->body->getAngularVelocity());
        // Forces applied since the last step have not acted yet, so they are saved with the
        // velocities; otherwise a rebuild would swallow them.
        b->savedForce = b->body->getTotalForce();
        b->savedTorque = b->body->getTotalTorque();
        b->wasSleeping = !b->body->isActive();
        b->hasSaved = true;
        dynamics->removeRigidBody(b->body.get());
        // The body points at the compound, and the compound at the colliders' shapes, so they are
        // released in that order after the body has left the world.
        b->body.reset();
        b->compound.reset();
        b->info.parts.clear();
    }
}

void PhysicsWorld::Impl::rebuild(GameObject& go) {
    ++version;  // what a query meets changes
    assert(!stepping && "the physics world is locked while it steps");
    teardown(go);
    Transform& t = go.transform();
    const Vec3 scale = t.lossyScale();
    const int layer = go.layer();
    // The first rigid body on this object that has a proxy is used. One on a parent does not count
    // here: it becomes the collider's mover through moverOf(), but the collider keeps its own
    // object.
    BodyProxy* body = nullptr;
    for (Rigidbody* rb : go.components<Rigidbody>())
        if (rb->proxy_) {
            body = rb->proxy_;
            break;
        }

    if (body) {
        body->compound = std::make_unique<btCompoundShape>(true, 4);
        body->info = ObjectInfo{};
        body->info.layer = layer;
        body->info.mover = body->rb;
        body->info.dynamic = !body->rb->isKinematic();
        body->info.body = body;
    }
    for (Collider* c : go.components<Collider>()) {
        ColliderProxy* p = c->proxy_;
        if (!p) continue;
        p->mover = moverOf(*c);
        track(*p);
        p->layer = layer;
        p->scale = scale;
        // Only solid colliders join the compound. Bullet's no-contact-response flag belongs to a
        // whole object, so a trigger inside it could not differ from the solid parts.
        const bool part = body && !c->isTrigger();
        buildShape(*p, scale, part);
        if (part) {
            btTransform local(btQuaternion::getIdentity(), toBt(c->center() * scale));
            p->body = body;
            // The child number is read before the shape is added, and `parts` grows in step with
            // it, so parts[i] is child i. partOf() depends on this.
            p->child = body->compound->getNumChildShapes();
            body->compound->addChildShape(local, p->shape.get());
            body->info.parts.push_back(p);
            continue;
        }
        p->info = ObjectInfo{};
        p->info.parts = {p};
        p->info.layer = layer;
        p->info.mover = p->mover;
        p->info.trigger = c->isTrigger();
        p->object = std::make_unique<btCollisionObject>();
        p->object->setCollisionShape(p->shape.get());
        p->object->setUserPointer(&p->info);
        p->object->setWorldTransform(poseOf(t, c->center()));
        // A collider carried by a rigid body is kinematic to Bullet, because its pose is set from
        // the transform; one without a mover is static.
        int flags = p->mover ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        p->object->setCollisionFlags(flags);
        // Static shapes sleep (Bullet skips their bounds and static-static pairs); shapes that
        // follow a body stay awake.
        p->object->forceActivationState(p->mover ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // These hold the transform's own pose, without the collider's centre offset that the
        // Bullet object includes.
        p->pos = t.position();
        p->rot = t.rotation();
        // The group is the layer's bit, which queries test against their mask. The -1 accepts
        // every group, so layer pairs are not filtered by this mask.
        dynamics->addCollisionObject(p->object.get(), layerBit(layer), -1);
    }
    if (body) {
        Rigidbody& rb = *body->rb;
        btVector3 inertia(0, 0, 0);
        // Mass 0 is how Bullet marks a body that forces do not move.
        float mass = rb.isKinematic() ? 0.f : rb.mass();
        if (mass > 0 && body->compound->getNumChildShapes() > 0) body->compound->calculateLocalInertia(mass, inertia);
        // A dynamic body without solid colliders has no inertia from its shape, and torque could
        // not turn it. It gets that of a solid sphere of radius 0.5: mass 10 gives 0.4 * 10 * 0.25
        // = 1 on each axis.
        if (mass > 0 && inertia.length2() == 0) inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, body->compound.get(), inertia);
        // The body sits at the object's origin, so this is also its centre of mass, wherever the
        // colliders' centres lie.
        ci.m_startWorldTransform = btTransform(toBt(t.rotation()), toBt(t.position()));
        body->body = std::make_unique<btRigidBody>(ci);
        body->body->setUserPointer(&body->info);
        body->body->setSleepingThresholds(0.05f, 0.05f);
        // A body that moves more than its own thickness in one step is swept there: a sphere
        // inside it is cast along the step and the body stops where that sphere meets something,
        // so a fast body cannot pass through a thin wall between two steps.
        if (body->compound->getNumChildShapes() > 0) {
            btVector3 lo, hi;
            body->compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            // The smallest half extent decides: a 2 x 1 x 0.2 box gives 0.1, so sweeping starts
            // above 0.1 units per step, with a sphere of radius 0.08 that fits inside it.
            const float inner = std::min({float(half.x()), float(half.y()), float(half.z())});
            if (inner > 0) {
                body->body->setCcdMotionThreshold(inner);
                body->body->setCcdSweptSphereRadius(inner * 0.8f);
            }
        }
        body->scale = scale;
        body->layer = layer;
        // Has to come before addRigidBody, which gives world gravity to a body unless its flag
        // forbids it and treats a body of mass 0 as static unless it is already marked kinematic.
        applyBodySettings(*body);
        dynamics->addRigidBody(body->body.get(), layerBit(layer), -1);
        // Motion saved by teardown() wins; a body built without any starts with the velocities
        // stored in the Rigidbody. A kinematic body takes neither.
        if (body->hasSaved && !rb.isKinematic()) {
            body->body->setLinearVelocity(toBt(body->savedVelocity));
            body->body->setAngularVelocity(toBt(body->savedAngular));
            body->body->applyCentralForce(body->savedForce);
            body->body->applyTorque(body->savedTorque);
        } else if (!rb.isKinematic()) {
            body->body->setLinearVelocity(toBt(rb.velocity_));
            body->body->setAngularVelocity(toBt(rb.angularVelocity_));
        }
        // A new Bullet body starts awake, so one that slept before the rebuild is put back to
        // sleep after its motion is restored.
        if (body->hasSaved && body->wasSleeping && !rb.isKinematic()) body->body->forceActivationState(ISLAND_SLEEPING);
        // Cleared for kinematic bodies too, so old motion cannot return in a later rebuild.
        body->hasSaved = false;
        body->writtenPos = t.position();
        body->writtenRot = t.rotation();
    }
}

void PhysicsWorld::Impl::applyBodySettings(BodyProxy& b) {
    ++version;  // what a query meets changes
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic()) {
        // Bullet marks a body of mass 0 as static when it is built. That flag has to go, or the
        // body would count as fixed instead of moved by its transform.
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Only the never-sleep state left by the kinematic branch is undone, so changing a setting
        // does not wake a sleeping body. It takes the force call, since setActivationState does
        // not leave that state.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    // Both lines are needed: the flag stops the world from giving its own gravity to the body, and
    // setGravity sets the value the body uses now.
    body.setFlags(rb.useGravity() ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() ? dynamics->getGravity() : btVector3(0, 0, 0));
    // The factors are computed for lastDt, so they match the drag formula only while steps keep
    // that length.
    body.setDamping(bulletDamping(rb.drag(), lastDt), bulletDamping(rb.angularDrag(), lastDt));
    body.setAngularFactor(rb.freezeRotation() ? 0.f : 1.f);
    // A zero angular factor blocks new rotation but leaves existing spin, which is therefore
    // stopped here.
    if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
}

}  // namespace engine
