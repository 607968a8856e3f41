// The physics world: Bullet's world and its pair filter (layers and ignored pairs), the fixed
// step (poses in, the step, poses out), trigger contacts and their delivery, and the system's
// entry points for colliders and bodies.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/swept_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Used squared against a squared length, so both tests below skip the square root.
constexpr float kPoseEpsilon = 1e-5f;

bool samePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    Vec3 d = a - b;
    if (glm::dot(d, d) > kPoseEpsilon * kPoseEpsilon) return false;
    // A quaternion and its negation are the same rotation, hence the absolute value. The dot is
    // the cosine of half the angle between the two, so turns below roughly a thousandth of a
    // radian count as no change.
    return std::fabs(glm::dot(qa, qb)) > 1.f - 1e-7f;
}

bool sameVec(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    return glm::dot(d, d) <= kPoseEpsilon * kPoseEpsilon;
}

// A proxy's world pose, when its transform changed since it last looked; false when it did not,
// or when a new layer or scale has its object rebuilt instead.
template <class P>
bool changedPose(PhysicsWorld::Impl& m, P& p, uint64_t now, Vec3& pos, Quat& rot, Vec3& scale) {
    // Tested ahead of the transform, since changing a layer need not move anything. This path
    // leaves lookedAt alone, so a move made at the same time is still noticed on a later look.
    if (p.owner->layer() != p.layer) {
        m.markDirty(*p.owner);
        return false;
    }
    if (!p.transform->changedSince(p.lookedAt)) return false;
    p.lookedAt = now;
    p.transform->worldPose(pos, rot, scale);
    if (!sameVec(scale, p.scale)) {
        m.markDirty(*p.owner);
        return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------- filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<const ObjectInfo*>(o0->getUserPointer());
    auto* b = static_cast<const ObjectInfo*>(o1->getUserPointer());
    // An object without an ObjectInfo is not subject to these rules and pairs with everything.
    if (!a || !b) return true;
    // Only pairs where something moves under a rigid body: a dynamic body, or a trigger with a
    // moved side. Static-static and kinematic-static solid pairs do nothing.
    if (!a->dynamic && !b->dynamic && !((a->trigger || b->trigger) && (a->mover || b->mover))) return false;
    // Shapes moved by one body never touch each other. The null test keeps two objects without a
    // mover from passing as one.
    if (a->mover && a->mover == b->mover) return false;
    if (impl->layerIgnored(a->layer, b->layer)) return false;
    if (!impl->ignoredPairs.empty() && impl->allPartsIgnored(*a, *b)) return false;
    return true;
}

// ------------------------------------------------------------------------------- impl

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    // Built in dependency order: the world is handed raw pointers to the other four, which must
    // outlive it.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<SweptDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(btVector3(0, -9.81f, 0));
    // Static shapes are refreshed by hand when they move; the rest are active and updated by Bullet.
    dynamics->setForceUpdateAllAabbs(false);
    // The pair cache keeps only a raw pointer to the filter, and the filter reads the layer table
    // and ignored pairs through impl.
    filter.impl = this;
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

// Components can outlive the world, so their back pointers are cleared, and Bullet lets go of each
// object before the proxies that own it are freed.
PhysicsWorld::Impl::~Impl() {
    for (auto& [c, p] : colliders) {
        c->proxy_ = nullptr;
        untrack(*p);
        detachObject(*p);
    }
    for (auto& [rb, b] : bodies) {
        rb->proxy_ = nullptr;
        if (b->body) dynamics->removeRigidBody(b->body.get());
    }
}

bool PhysicsWorld::Impl::allPartsIgnored(const ObjectInfo& a, const ObjectInfo& b) const {
    // With no parts the loops below would find no counterexample and report the pair as ignored.
    // Otherwise every combination must be listed: 3 parts against 2 need all 6 pairs, and one
    // missing keeps the objects colliding.
    if (a.parts.empty() || b.parts.empty()) return false;
    for (ColliderProxy* pa : a.parts)
        for (ColliderProxy* pb : b.parts)
            if (!ignoredPairs.count(PairKey::of(pa->collider->id(), pb->collider->id()))) return false;
    return true;
}

void PhysicsWorld::Impl::markDirty(GameObject& go) {
    // Each object is listed once however often it changes. Ids are kept instead of pointers, so an
    // object destroyed before the flush fails to resolve and is skipped.
    for (Id id : dirty)
        if (id == go.id()) return;
    dirty.push_back(go.id());
}

// A body also decides what moves the colliders below it, so adding, removing or replacing one
// concerns the whole subtree.
void PhysicsWorld::Impl::markSubtreeDirty(GameObject& go) {
    markDirty(go);
    for (Transform* ch : go.transform().children()) markSubtreeDirty(ch->gameObject());
}

void PhysicsWorld::Impl::flush() {
    assert(!stepping && "the physics world is locked while it steps");
    while (!dirty.empty()) {
        std::vector<Id> batch;
        // The list is emptied before any rebuild, so objects marked during one land in the fresh
        // list and are taken by the next round instead of disturbing this loop.
        batch.swap(dirty);
        for (Id id : batch)
            if (auto* go = dynamic_cast<GameObject*>(Registry::resolve(id))) rebuild(*go);
    }
}

// Brings Bullet up to date with the transforms. Pending rebuilds come first so the passes see
// current objects; the passes only mark layer and scale changes, and the last flush rebuilds those
// outside the loops over followers and bodies.
void PhysicsWorld::Impl::syncPoses() {
    flush();
    ++version;
    // Only what moved (or was scaled or re-parented) since the last look is worked out again:
    // the colliders that follow a body are asked, the static ones only below a watched change.
    const uint64_t now = Transform::changeCount();
    for (ColliderProxy* p : followers) syncCollider(*p, now);
    world.takeWatchedChanges(watchedChanges);
    for (const Handle<Transform>& h : watchedChanges)
        if (Transform* t = h.get()) syncWatchedBelow(*t, now);
    Vec3 pos, scale;
    Quat rot;
    for (BodyProxy* b : bodyList) {
        // A kinematic body unmoved since it was last set keeps the pose it was set to.
        if (!b->body || !changedPose(*this, *b, now, pos, rot, scale)) continue;
        if (b->rb->isKinematic()) {
            // The interpolation transform is left at the old pose on purpose: Bullet derives a
            // kinematic body's velocity from the difference, which is how it pushes what it meets.
            b->body->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
        } else if (!samePose(pos, rot, b->writtenPos, b->writtenRot)) {
            // Moved by code: a teleport.
            btTransform x(toBt(rot), toBt(pos));
            // writeBodies also changes the transform, so only a pose unlike the last written one
            // gets here. Both transforms are set so the jump is not taken for motion, and the body
            // is woken because writeBodies skips sleeping ones.
            b->body->setWorldTransform(x);
            b->body->setInterpolationWorldTransform(x);
            b->body->activate(true);
            dynamics->updateSingleAabb(b->body.get());
            b->writtenPos = pos;
            b->writtenRot = rot;
        }
    }
    flush();
}

void PhysicsWorld::Impl::syncCollider(ColliderProxy& p, uint64_t now) {
    Vec3 pos, scale;
    Quat rot;
    // changedPose must run even when there is no object of its own, because it is also what
    // notices a new layer or scale.
    if (!changedPose(*this, p, now, pos, rot, scale) || !p.object) return;
    if (samePose(pos, rot, p.pos, p.rot)) return;
    p.pos = pos;
    p.rot = rot;
    p.object->setWorldTransform(poseAt(pos, rot, scale, p.collider->center()));
    // A shape without a mover is not refreshed by the step, so its bounds would stay at the old
    // place in the broadphase.
    if (!p.mover) dynamics->updateSingleAabb(p.object.get());
}

// Walks down from a changed transform, entering only branches that hold a watched one. Followers
// are passed over here, as syncPoses has already asked them.
void PhysicsWorld::Impl::syncWatchedBelow(Transform& t, uint64_t now) {
    if (t.watched())
        for (Collider* c : t.gameObject().components<Collider>())
            if (c->proxy_ && c->proxy_->watched) syncCollider(*c->proxy_, now);
    for (Transform* ch : t.children())
        if (ch->watchedBelow()) syncWatchedBelow(*ch, now);
}

// Keeps a proxy in exactly one of two states: followed (asked on every sync) or watched (asked
// only after a change). A new proxy without a mover has both flags false, so false == false turns
// watching on; once it gains a mover it joins followers and watching goes off. Calling it again
// without a change does nothing.
void PhysicsWorld::Impl::track(ColliderProxy& p) {
    const bool follow = p.mover != nullptr;
    if (follow != p.followed) {
        if (follow) {
            p.listed = followers.size();
            followers.push_back(&p);
        } else {
            unlist(followers, p);
        }
        p.followed = follow;
    }
    if (follow == p.watched) {
        p.watched = !follow;
        p.transform->watch(p.watched);
    }
}

void PhysicsWorld::Impl::untrack(ColliderProxy& p) {
    if (p.followed) unlist(followers, p);
    if (p.watched) p.transform->watch(false);
    p.followed = p.watched = false;
}

void PhysicsWorld::Impl::writeBodies() {
    for (BodyProxy* b : bodyList) {
        // A sleeping body has not moved, so its transform is left untouched and does not look
        // changed to the next sync.
        if (!b->body || b->rb->isKinematic() || !b->body->isActive()) continue;
        const btTransform& x = b->body->getWorldTransform();
        Transform& t = *b->transform;
        t.setPositionAndRotation(toVec(x.getOrigin()), toQuat(x.getRotation()));
        // Read back from the transform instead of copied from Bullet, so that rounding in the
        // conversion to local space and back is not mistaken for a teleport.
        b->writtenPos = t.position();
        b->writtenRot = t.rotation();
    }
}

// ------------------------------------------------------------------------------- triggers

void PhysicsWorld::Impl::gatherTriggerContacts(std::vector<TriggerEvent>& events) {
    std::unordered_set<PairKey, PairKeyHash> now;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        auto* a = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
        if (!a || !b || !(a->trigger || b->trigger)) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet keeps points for shapes that are merely near; a positive distance is a gap,
            // not a touch.
            if (pt.getDistance() > 0.f) continue;
            ColliderProxy* pa = partOf(m->getBody0(), pt.m_index0);
            ColliderProxy* pb = partOf(m->getBody1(), pt.m_index1);
            if (!pa || !pb || pa == pb) continue;
            PairKey key = PairKey::of(pa->collider->id(), pb->collider->id());
            // The insert comes first so that a pair already touching is still recorded in now;
            // otherwise the loop below would end it. It also reduces several contact points of one
            // pair to a single event.
            if (now.insert(key).second && !touching.count(key)) {
                touching.emplace(key, Touch{Handle<Collider>(pa->collider), Handle<Collider>(pb->collider)});
                events.push_back({Handle<Collider>(pa->collider), Handle<Collider>(pb->collider), true, key});
            }
        }
    }
    // Whatever touched before but not now has ended. If A-B was touching and this step finds only
    // A-C, the events are enter A-C and leave A-B, and the partition then puts the leave first.
    for (auto it = touching.begin(); it != touching.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        endPair(it->first, it->second, events);
        it = touching.erase(it);
    }
    // Leaves before enters, so a collider passing from one volume into the next leaves first.
    std::stable_partition(events.begin(), events.end(), [](const TriggerEvent& e) { return !e.enter; });
}

void PhysicsWorld::Impl::deliverTo(Collider& self, Collider& other, bool enter) {
    GameObject& go = self.gameObject();
    if (go.isBeingDestroyed()) return;
    // Handles are collected up front because a callback may add or destroy components. Each is
    // resolved and its enabled state checked just before its call, so one disabled by an earlier
    // callback is skipped.
    std::vector<Handle<Component>> comps;
    for (Component* c : go.components<Component>()) comps.push_back(Handle<Component>(c));
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c || !c->enabled()) continue;
        if (enter) c->onTriggerEnter(other);
        else c->onTriggerLeave(other);
    }
}

void PhysicsWorld::Impl::endPair(const PairKey& key, const Touch& t, std::vector<TriggerEvent>& events) {
    // A leave goes only to sides that were told of the enter. The flags travel in the event
    // because the touching entry is erased right after.
    if (t.heardA || t.heardB) events.push_back({t.a, t.b, false, key, t.heardA, t.heardB});
}

void PhysicsWorld::Impl::deliver(const TriggerEvent& e) {
    for (int side = 0; side < 2; ++side) {
        // Resolved again for each side, since the first side's callback may destroy either
        // collider.
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) return;
        if (e.enter) {
            // The pair may have ended (or the other side's callback ended it) meanwhile.
            auto it = touching.find(e.key);
            if (it == touching.end()) return;
            bool& heard = side == 0 ? it->second.heardA : it->second.heardB;
            if (heard) continue;
            // Set before the callback runs: if that callback removes a collider, endPair sees the
            // flag and queues the matching leave. The reference must not be used after the call,
            // which may erase its entry.
            heard = true;
        } else if (!(side == 0 ? e.heardA : e.heardB)) {
            continue;
        }
        if (side == 0) deliverTo(*a, *b, e.enter);
        else deliverTo(*b, *a, e.enter);
    }
}

void PhysicsWorld::Impl::dispatch(std::vector<TriggerEvent>& events) {
    assert(!stepping && "no callback runs inside the physics step");
    queued.insert(queued.end(), events.begin(), events.end());
    if (delivering) return;  // the running delivery takes them in turn
    delivering = true;
    // Indexed, with the size read each round, because a callback that removes a collider appends
    // to this same queue and may reallocate it. Nested calls return above, so events are delivered
    // in the order queued.
    for (size_t i = 0; i < queued.size(); ++i) {
        TriggerEvent e = queued[i];  // a copy: callbacks may queue more
        deliver(e);
    }
    queued.clear();
    delivering = false;
}

// ------------------------------------------------------------------------------- system

PhysicsWorld::PhysicsWorld(World& w) : world_(w), impl_(std::make_unique<Impl>(w)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(World&, float dt) {
    Impl& m = *impl_;
    // Body settings are applied again when the step length changes, before the step that uses it.
    if (dt != m.lastDt) {
        m.lastDt = dt;
        for (auto& [rb, b] : m.bodies)
            if (b->body) m.applyBodySettings(*b);
    }
    m.syncPoses();
    m.stepping = true;
    // Zero substeps selects Bullet's variable-step mode: one step of exactly dt, with no leftover
    // time carried over.
    m.dynamics->stepSimulation(dt, 0, dt);
    m.stepping = false;
    ++m.version;
    // Written before the events go out, so callbacks read the poses this step produced.
    m.writeBodies();
    std::vector<TriggerEvent> events;
    m.gatherTriggerContacts(events);
    m.dispatch(events);
}

void PhysicsWorld::syncTransforms() { impl_->syncPoses(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
void* PhysicsWorld::nativeWorld() {
    impl_->flush();
    return impl_->dynamics.get();
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->transform = &c.transform();
    p->owner = &c.gameObject();
    // With no mover known yet the proxy starts out watched. Its collision object is not made here
    // but by the flush that handles the mark below.
    impl_->track(*p);
    c.proxy_ = p.get();
    impl_->colliders.emplace(&c, std::move(p));
    impl_->markDirty(c.gameObject());
}

void PhysicsWorld::removeCollider(Collider& c) {
    Impl& m = *impl_;
    if (!c.proxy_) return;
    ColliderProxy* p = c.proxy_;
    GameObject& go = c.gameObject();
    if (p->body) {
        // Part of a body's compound: rebuild the body without it.
        m.teardown(go);
        m.markDirty(go);
    }
    // The proxy owns what Bullet and the tracking lists point at, so it is detached and untracked
    // before the erase frees it.
    m.detachObject(*p);
    c.proxy_ = nullptr;
    m.untrack(*p);
    m.colliders.erase(&c);
    // Contacts with trigger volumes end now.
    std::vector<TriggerEvent> events;
    for (auto it = m.touching.begin(); it != m.touching.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            m.endPair(it->first, it->second, events);
            it = m.touching.erase(it);
        } else {
            ++it;
        }
    }
    // The world is rebuilt before the leaves go out, so callbacks that query it no longer meet
    // this collider. During a running delivery they are only queued.
    m.flush();
    m.dispatch(events);
}

void PhysicsWorld::colliderChanged(Collider& c) { impl_->markDirty(c.gameObject()); }

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.proxy_) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    b->transform = &rb.transform();
    b->owner = &rb.gameObject();
    b->listed = impl_->bodyList.size();
    impl_->bodyList.push_back(b.get());
    rb.proxy_ = b.get();
    impl_->bodies.emplace(&rb, std::move(b));
    impl_->markSubtreeDirty(rb.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    Impl& m = *impl_;
    if (!rb.proxy_) return;
    BodyProxy* b = rb.proxy_;
    if (b->body) {
        // Saved while the body still exists, so the component keeps its motion while out of the
        // world.
        rb.velocity_ = toVec(b->body->getLinearVelocity());
        rb.angularVelocity_ = toVec(b->body->getAngularVelocity());
    }
    m.teardown(rb.gameObject());
    rb.proxy_ = nullptr;
    // The list holds a raw pointer, so the entry goes before the erase frees the proxy.
    Impl::unlist(m.bodyList, *b);
    m.bodies.erase(&rb);
    m.markSubtreeDirty(rb.gameObject());
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    // A pending rebuild may replace the body, so it is done before the body is compared.
    impl_->flush();
    if (!b->body) return;
    bool wasKinematic = b->body->isKinematicObject();
    // Bullet stores the inverse mass: for 2 kg it is 0.5, and 0.5 × 2 = 1 means no change, while a
    // new mass of 4 gives 2 and a rebuild. Kinematic bodies have inverse mass 0, so their mass is
    // not compared.
    if (wasKinematic != rb.isKinematic() || (!rb.isKinematic() && b->body->getInvMass() * rb.mass() != 1.f)) {
        // Mass or kind changed: a new body (and new pairs for the filter's dynamic rule).
        impl_->markSubtreeDirty(rb.gameObject());
        impl_->flush();
        return;
    }
    impl_->applyBodySettings(*b);
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    Impl& m = *impl_;
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::warning(fmt::format("ignoreLayerCollision: layer out of range ({}, {})", a, b));
        return;
    }
    bool was = m.layerIgnored(a, b);
    if (was == ignore) return;
    if (ignore) {
        // Set on both sides so the order of the arguments does not matter: for layers 3 and 5, bit
        // 5 of ignore[3] and bit 3 of ignore[5].
        m.ignore[a] |= 1u << b;
        m.ignore[b] |= 1u << a;
    } else {
        m.ignore[a] &= ~(1u << b);
        m.ignore[b] &= ~(1u << a);
    }
    m.flush();
    if (ignore) {
        m.removeFilteredPairs();
    } else {
        // Pairs that are allowed again are found when their objects re-enter the broadphase.
        for (auto& [c, p] : m.colliders)
            if (p->object && (p->layer == a || p->layer == b)) m.markDirty(c->gameObject());
        for (auto& [rb, bp] : m.bodies)
            if (bp->body && (bp->layer == a || bp->layer == b)) m.markDirty(rb->gameObject());
        m.flush();
    }
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return impl_->layerIgnored(a, b);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    Impl& m = *impl_;
    PairKey key = PairKey::of(a.id(), b.id());
    if (ignore) {
        if (!m.ignoredPairs.insert(key).second) return;
        m.flush();
        m.removeFilteredPairs();
    } else {
        if (!m.ignoredPairs.erase(key)) return;
        // One side is enough: the pair is found again when either object re-enters the broadphase.
        m.markDirty(a.gameObject());
        m.flush();
    }
}

bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
    return impl_->ignoredPairs.count(PairKey::of(a.id(), b.id())) > 0;
}

// Bullet asks the filter only when a pair first overlaps, so pairs already in the cache are run
// through it again here. Returning true from processOverlap drops the pair.
void PhysicsWorld::Impl::removeFilteredPairs() {
    struct Remover : btOverlapCallback {
        const PairFilter* f;
        bool processOverlap(btBroadphasePair& pair) override {
            return !f->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } remover;
    remover.f = &filter;
    broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&remover, dispatcher.get());
    // Forget ignored pairs whose colliders are gone.
    for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();) {
        if (!Registry::resolve(it->a) || !Registry::resolve(it->b)) it = ignoredPairs.erase(it);
        else ++it;
    }
}

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->dynamics->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->dynamics->setGravity(toBt(g));
    for (auto& [rb, b] : impl_->bodies)
        if (b->body) {
            impl_->applyBodySettings(*b);
            // A sleeping body would otherwise ignore the new gravity until something touched it.
            b->body->activate(true);
        }
}

}  // namespace engine
