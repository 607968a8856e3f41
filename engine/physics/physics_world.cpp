// The Bullet side of the physics layer: the world, the proxies that mirror colliders and
// rigid bodies, the per-step synchronisation, trigger contacts and the rigid body calls.
// Everything that touches Bullet lives in this file.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

// ------------------------------------------------------------------------------- internals

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline int layerBit(int layer) { return int(1u << unsigned(layer & 31)); }

struct BodyProxy;
struct ColliderProxy;

// The user pointer of every Bullet object we add: what it stands for.
struct ObjectInfo {
    std::vector<ColliderProxy*> parts;  // one collider, or a body's compound children by index
    const Rigidbody* mover = nullptr;   // the rigid body that moves it; null: static
    BodyProxy* body = nullptr;          // set on a body's own object
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;
};

struct ColliderProxy {
    Collider* collider = nullptr;  // registered while enabled on an active object
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btVector3> meshVerts;  // scaled copy the mesh shape points into
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // own object; null while a part of a body
    ObjectInfo info;
    Rigidbody* mover = nullptr;
    BodyProxy* body = nullptr;  // the body whose compound holds it
    int child = -1;
    int layer = 0;
    Vec3 scale{1.f};
    Vec3 pos{0.f};
    Quat rot{1, 0, 0, 0};
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectInfo info;
    Vec3 writtenPos{0.f};  // the pose last written to (or read from) the transform
    Quat writtenRot{1, 0, 0, 0};
    Vec3 scale{1.f};
    int layer = 0;
    // Motion kept across a rebuild of the body.
    bool hasSaved = false;
    bool wasSleeping = false;
    Vec3 savedVelocity{0.f}, savedAngular{0.f};
    btVector3 savedForce{0, 0, 0}, savedTorque{0, 0, 0};
};

// An unordered pair of ids.
struct PairKey {
    Id a, b;
    static PairKey of(Id x, Id y) {
        bool swap = x.index > y.index || (x.index == y.index && x.generation > y.generation);
        return swap ? PairKey{y, x} : PairKey{x, y};
    }
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const noexcept {
        return std::hash<Id>()(k.a) * 0x9E3779B97F4A7C15ull ^ std::hash<Id>()(k.b);
    }
};

// A touching pair. Each side hears its own enter; a side hears a leave only after its enter.
struct Touch {
    Handle<Collider> a, b;
    bool heardA = false, heardB = false;  // the enter has been delivered to that side
};

// An enter names the pair (looked up again at delivery: it may have ended meanwhile); a
// leave carries which sides had heard the enter when the pair ended.
struct TriggerEvent {
    Handle<Collider> a, b;
    bool enter;
    PairKey key;
    bool heardA = false, heardB = false;
};

struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld::Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    PairFilter filter;

    std::unordered_map<Collider*, std::unique_ptr<ColliderProxy>> colliders;
    std::unordered_map<Rigidbody*, std::unique_ptr<BodyProxy>> bodies;
    std::vector<Id> dirty;  // objects whose Bullet objects must be rebuilt
    uint32_t ignore[32] = {};
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs;
    std::unordered_map<PairKey, Touch, PairKeyHash> touching;
    float lastDt = 0.02f;
    bool stepping = false;
    // Trigger callbacks run one at a time: events raised by a callback (a collider disabled
    // inside onTriggerEnter) wait here until the running delivery returns.
    bool delivering = false;
    std::vector<TriggerEvent> queued;

    bool layerIgnored(int a, int b) const { return (ignore[a & 31] >> unsigned(b & 31)) & 1u; }
    bool allPartsIgnored(const ObjectInfo& a, const ObjectInfo& b) const;
    void markDirty(GameObject& go);
    void markSubtreeDirty(GameObject& go);
    Rigidbody* moverOf(const Collider& c) const;
    void detachObject(ColliderProxy& p);
    void buildShape(ColliderProxy& p, const Vec3& scale, bool convexOnly);
    static btTransform poseOf(const Transform& t, const Vec3& localOffset);
    void teardown(GameObject& go);
    void rebuild(GameObject& go);
    void applyBodySettings(BodyProxy& b);
    void flush();
    void syncPoses();
    void writeBodies();
    ColliderProxy* partOf(const btCollisionObject* o, int index) const;
    void gatherTriggerContacts(std::vector<TriggerEvent>& events);
    void deliverTo(Collider& self, Collider& other, bool enter);
    void dispatch(std::vector<TriggerEvent>& events);
    void deliver(const TriggerEvent& e);
    void endPair(const PairKey& key, const Touch& t, std::vector<TriggerEvent>& events);
    void removeFilteredPairs();
    bool hitTriggers(QueryTriggers q, const PhysicsWorld& pw) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && pw.queriesHitTriggers());
    }
    RaycastHit makeHit(const btCollisionObject* o, int index, const btVector3& point, const btVector3& normal,
                       float distance) const;
};

namespace {

constexpr float kPoseEpsilon = 1e-5f;

bool samePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    Vec3 d = a - b;
    if (glm::dot(d, d) > kPoseEpsilon * kPoseEpsilon) return false;
    return std::fabs(glm::dot(qa, qb)) > 1.f - 1e-7f;
}

bool sameVec(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    return glm::dot(d, d) <= kPoseEpsilon * kPoseEpsilon;
}

// Bullet's damping factor per second that matches v *= 1 / (1 + drag × dt) for one step.
float bulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float perStep = 1.f / (1.f + drag * dt);
    return math::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

}  // namespace

// ------------------------------------------------------------------------------- filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<const ObjectInfo*>(o0->getUserPointer());
    auto* b = static_cast<const ObjectInfo*>(o1->getUserPointer());
    if (!a || !b) return true;
    // Only pairs where something moves under a rigid body: a dynamic body, or a trigger with a
    // moved side. Static-static and kinematic-static solid pairs do nothing.
    if (!a->dynamic && !b->dynamic && !((a->trigger || b->trigger) && (a->mover || b->mover))) return false;
    if (a->mover && a->mover == b->mover) return false;
    if (impl->layerIgnored(a->layer, b->layer)) return false;
    if (!impl->ignoredPairs.empty() && impl->allPartsIgnored(*a, *b)) return false;
    return true;
}

// ------------------------------------------------------------------------------- impl

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(btVector3(0, -9.81f, 0));
    // Static shapes are refreshed by hand when they move; the rest are active and updated by Bullet.
    dynamics->setForceUpdateAllAabbs(false);
    filter.impl = this;
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& [c, p] : colliders) {
        c->proxy_ = nullptr;
        detachObject(*p);
    }
    for (auto& [rb, b] : bodies) {
        rb->proxy_ = nullptr;
        if (b->body) dynamics->removeRigidBody(b->body.get());
    }
}

bool PhysicsWorld::Impl::allPartsIgnored(const ObjectInfo& a, const ObjectInfo& b) const {
    if (a.parts.empty() || b.parts.empty()) return false;
    for (ColliderProxy* pa : a.parts)
        for (ColliderProxy* pb : b.parts)
            if (!ignoredPairs.count(PairKey::of(pa->collider->id(), pb->collider->id()))) return false;
    return true;
}

void PhysicsWorld::Impl::markDirty(GameObject& go) {
    for (Id id : dirty)
        if (id == go.id()) return;
    dirty.push_back(go.id());
}

void PhysicsWorld::Impl::markSubtreeDirty(GameObject& go) {
    markDirty(go);
    for (Transform* ch : go.transform().children()) markSubtreeDirty(ch->gameObject());
}

Rigidbody* PhysicsWorld::Impl::moverOf(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().components<Rigidbody>())
            if (rb->proxy_) return rb;
    return nullptr;
}

void PhysicsWorld::Impl::detachObject(ColliderProxy& p) {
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
    p.shape.reset();
    p.meshArray.reset();
    p.meshVerts.clear();
    p.meshIndices.clear();
    const Vec3 s = glm::abs(scale);
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 h = glm::max(glm::abs(box->size()) * s * 0.5f, Vec3(1e-4f));
        auto shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
        // Bullet keeps the outer surface at the half extents; a margin larger than the box
        // would round it.
        shape->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
        p.shape = std::move(shape);
    } else if (auto* sph = dynamic_cast<SphereCollider*>(&c)) {
        float r = std::max(std::fabs(sph->radius()) * std::max(s.x, std::max(s.y, s.z)), 1e-4f);
        p.shape = std::make_unique<btSphereShape>(r);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        int axis = cap->direction();
        float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(std::fabs(cap->radius()) * other, 1e-4f);
        float h = std::fabs(cap->height()) * s[axis];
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
        if (convexOnly || p.meshIndices.empty()) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const btVector3& x : p.meshVerts) hull->addPoint(x, false);
            if (p.meshVerts.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            p.shape = std::move(hull);
        } else {
            p.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(p.meshIndices.size() / 3), p.meshIndices.data(), int(3 * sizeof(int)), int(p.meshVerts.size()),
                reinterpret_cast<btScalar*>(p.meshVerts.data()), int(sizeof(btVector3)));
            p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshArray.get(), true);
        }
    } else {
        p.shape = std::make_unique<btSphereShape>(1e-4f);  // an unknown collider type: a point
    }
    p.shape->setUserPointer(&p);
}

btTransform PhysicsWorld::Impl::poseOf(const Transform& t, const Vec3& localOffset) {
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    Vec3 world = pos + rot * (localOffset * t.lossyScale());
    return btTransform(toBt(rot), toBt(world));
}

void PhysicsWorld::Impl::teardown(GameObject& go) {
    for (Collider* c : go.components<Collider>())
        if (c->proxy_) detachObject(*c->proxy_);
    for (Rigidbody* rb : go.components<Rigidbody>()) {
        BodyProxy* b = rb->proxy_;
        if (!b || !b->body) continue;
        b->savedVelocity = toVec(b->body->getLinearVelocity());
        b->savedAngular = toVec(b->body->getAngularVelocity());
        b->savedForce = b->body->getTotalForce();
        b->savedTorque = b->body->getTotalTorque();
        b->wasSleeping = !b->body->isActive();
        b->hasSaved = true;
        dynamics->removeRigidBody(b->body.get());
        b->body.reset();
        b->compound.reset();
        b->info.parts.clear();
    }
}

void PhysicsWorld::Impl::rebuild(GameObject& go) {
    teardown(go);
    Transform& t = go.transform();
    const Vec3 scale = t.lossyScale();
    const int layer = go.layer();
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
        p->layer = layer;
        p->scale = scale;
        const bool part = body && !c->isTrigger();
        buildShape(*p, scale, part);
        if (part) {
            btTransform local(btQuaternion::getIdentity(), toBt(c->center() * scale));
            p->body = body;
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
        int flags = p->mover ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        p->object->setCollisionFlags(flags);
        // Static shapes sleep (Bullet skips their bounds and static-static pairs); shapes that
        // follow a body stay awake.
        p->object->forceActivationState(p->mover ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        p->pos = t.position();
        p->rot = t.rotation();
        dynamics->addCollisionObject(p->object.get(), layerBit(layer), -1);
    }
    if (body) {
        Rigidbody& rb = *body->rb;
        btVector3 inertia(0, 0, 0);
        float mass = rb.isKinematic() ? 0.f : rb.mass();
        if (mass > 0 && body->compound->getNumChildShapes() > 0) body->compound->calculateLocalInertia(mass, inertia);
        if (mass > 0 && inertia.length2() == 0) inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, body->compound.get(), inertia);
        ci.m_startWorldTransform = btTransform(toBt(t.rotation()), toBt(t.position()));
        body->body = std::make_unique<btRigidBody>(ci);
        body->body->setUserPointer(&body->info);
        body->body->setSleepingThresholds(0.05f, 0.05f);
        body->scale = scale;
        body->layer = layer;
        applyBodySettings(*body);
        dynamics->addRigidBody(body->body.get(), layerBit(layer), -1);
        if (body->hasSaved && !rb.isKinematic()) {
            body->body->setLinearVelocity(toBt(body->savedVelocity));
            body->body->setAngularVelocity(toBt(body->savedAngular));
            body->body->applyCentralForce(body->savedForce);
            body->body->applyTorque(body->savedTorque);
        } else if (!rb.isKinematic()) {
            body->body->setLinearVelocity(toBt(rb.velocity_));
            body->body->setAngularVelocity(toBt(rb.angularVelocity_));
        }
        if (body->hasSaved && body->wasSleeping && !rb.isKinematic()) body->body->forceActivationState(ISLAND_SLEEPING);
        body->hasSaved = false;
        body->writtenPos = t.position();
        body->writtenRot = t.rotation();
    }
}

void PhysicsWorld::Impl::applyBodySettings(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic()) {
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.setFlags(rb.useGravity() ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() ? dynamics->getGravity() : btVector3(0, 0, 0));
    body.setDamping(bulletDamping(rb.drag(), lastDt), bulletDamping(rb.angularDrag(), lastDt));
    body.setAngularFactor(rb.freezeRotation() ? 0.f : 1.f);
    if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::flush() {
    while (!dirty.empty()) {
        std::vector<Id> batch;
        batch.swap(dirty);
        for (Id id : batch)
            if (auto* go = dynamic_cast<GameObject*>(Registry::resolve(id))) rebuild(*go);
    }
}

void PhysicsWorld::Impl::syncPoses() {
    flush();
    for (auto& [c, p] : colliders) {
        Transform& t = c->transform();
        if (c->gameObject().layer() != p->layer || !sameVec(t.lossyScale(), p->scale)) {
            markDirty(c->gameObject());
            continue;
        }
        if (!p->object) continue;
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        if (samePose(pos, rot, p->pos, p->rot)) continue;
        p->pos = pos;
        p->rot = rot;
        p->object->setWorldTransform(poseOf(t, c->center()));
        if (!p->mover) dynamics->updateSingleAabb(p->object.get());
    }
    for (auto& [rb, b] : bodies) {
        if (!b->body) continue;
        Transform& t = rb->transform();
        if (rb->gameObject().layer() != b->layer || !sameVec(t.lossyScale(), b->scale)) {
            markDirty(rb->gameObject());
            continue;
        }
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        if (rb->isKinematic()) {
            b->body->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
        } else if (!samePose(pos, rot, b->writtenPos, b->writtenRot)) {
            // Moved by code: a teleport.
            btTransform x(toBt(rot), toBt(pos));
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

void PhysicsWorld::Impl::writeBodies() {
    for (auto& [rb, b] : bodies) {
        if (!b->body || rb->isKinematic() || !b->body->isActive()) continue;
        const btTransform& x = b->body->getWorldTransform();
        Transform& t = rb->transform();
        t.setPositionAndRotation(toVec(x.getOrigin()), toQuat(x.getRotation()));
        b->writtenPos = t.position();
        b->writtenRot = t.rotation();
    }
}

ColliderProxy* PhysicsWorld::Impl::partOf(const btCollisionObject* o, int index) const {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info || info->parts.empty()) return nullptr;
    if (info->parts.size() == 1) return info->parts[0];
    if (index >= 0 && size_t(index) < info->parts.size()) return info->parts[size_t(index)];
    return info->parts[0];
}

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
            if (pt.getDistance() > 0.f) continue;
            ColliderProxy* pa = partOf(m->getBody0(), pt.m_index0);
            ColliderProxy* pb = partOf(m->getBody1(), pt.m_index1);
            if (!pa || !pb || pa == pb) continue;
            PairKey key = PairKey::of(pa->collider->id(), pb->collider->id());
            if (now.insert(key).second && !touching.count(key)) {
                touching.emplace(key, Touch{Handle<Collider>(pa->collider), Handle<Collider>(pb->collider)});
                events.push_back({Handle<Collider>(pa->collider), Handle<Collider>(pb->collider), true, key});
            }
        }
    }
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
    if (t.heardA || t.heardB) events.push_back({t.a, t.b, false, key, t.heardA, t.heardB});
}

void PhysicsWorld::Impl::deliver(const TriggerEvent& e) {
    for (int side = 0; side < 2; ++side) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) return;
        if (e.enter) {
            // The pair may have ended (or the other side's callback ended it) meanwhile.
            auto it = touching.find(e.key);
            if (it == touching.end()) return;
            bool& heard = side == 0 ? it->second.heardA : it->second.heardB;
            if (heard) continue;
            heard = true;
        } else if (!(side == 0 ? e.heardA : e.heardB)) {
            continue;
        }
        if (side == 0) deliverTo(*a, *b, e.enter);
        else deliverTo(*b, *a, e.enter);
    }
}

void PhysicsWorld::Impl::dispatch(std::vector<TriggerEvent>& events) {
    queued.insert(queued.end(), events.begin(), events.end());
    if (delivering) return;  // the running delivery takes them in turn
    delivering = true;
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
    if (dt != m.lastDt) {
        m.lastDt = dt;
        for (auto& [rb, b] : m.bodies)
            if (b->body) m.applyBodySettings(*b);
    }
    m.syncPoses();
    m.stepping = true;
    m.dynamics->stepSimulation(dt, 0, dt);
    m.stepping = false;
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
    m.detachObject(*p);
    c.proxy_ = nullptr;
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
    m.flush();
    m.dispatch(events);
}

void PhysicsWorld::colliderChanged(Collider& c) { impl_->markDirty(c.gameObject()); }

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.proxy_) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    rb.proxy_ = b.get();
    impl_->bodies.emplace(&rb, std::move(b));
    impl_->markSubtreeDirty(rb.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    Impl& m = *impl_;
    if (!rb.proxy_) return;
    BodyProxy* b = rb.proxy_;
    if (b->body) {
        rb.velocity_ = toVec(b->body->getLinearVelocity());
        rb.angularVelocity_ = toVec(b->body->getAngularVelocity());
    }
    m.teardown(rb.gameObject());
    rb.proxy_ = nullptr;
    m.bodies.erase(&rb);
    m.markSubtreeDirty(rb.gameObject());
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    impl_->flush();
    if (!b->body) return;
    bool wasKinematic = b->body->isKinematicObject();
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
        m.markDirty(a.gameObject());
        m.flush();
    }
}

bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
    return impl_->ignoredPairs.count(PairKey::of(a.id(), b.id())) > 0;
}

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
            b->body->activate(true);
        }
}

// ---------------------------------------------------------------- rigid body calls

namespace {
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
    if (!proxy_) return;
    if (auto* pw = world().findSystem<PhysicsWorld>()) pw->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
    mass_ = std::max(m, 1e-4f);
    changed();
}
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    changed();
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
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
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
    btVector3 rel = toBt(point) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: b->applyForce(toBt(f * mass_), rel); break;
        case ForceMode::Impulse: b->applyImpulse(toBt(f), rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(toBt(f * mass_), rel); break;
    }
}

void Rigidbody::addExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier, ForceMode mode) {
    btRigidBody* b = liveBody(*this, proxy_);
    if (!b || isKinematic_) return;
    Vec3 pos = toVec(b->getCenterOfMassPosition());
    float dist = glm::length(pos - centre);
    if (radius > 0 && dist > radius) return;
    float falloff = radius > 0 ? 1.f - dist / radius : 1.f;
    Vec3 from = centre - math::kUp * upwardsModifier;
    Vec3 dir = math::normalize(pos - from);
    if (glm::dot(dir, dir) == 0) dir = math::kUp;
    addForce(dir * (force * falloff), mode);
}

void Rigidbody::sleep() {
    if (btRigidBody* b = liveBody(*this, proxy_); b && !isKinematic_) {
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

// ---------------------------------------------------------------- queries

namespace {

constexpr float kMaxCast = 1e5f;  // an "infinite" cast reaches this far

bool isTriggerProxy(const btBroadphaseProxy* p) {
    return static_cast<const btCollisionObject*>(p->m_clientObject)->getCollisionFlags() &
           btCollisionObject::CF_NO_CONTACT_RESPONSE;
}

struct RayHitRecord {
    const btCollisionObject* object;
    int index;
    float fraction;
    btVector3 point, normal;
};

// Closest or all hits of a ray, with the layer mask and the trigger choice.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    bool triggers = true;
    bool all = false;
    std::vector<RayHitRecord> hits;  // all: every hit; closest: the last accepted one
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!(p->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        return triggers || !isTriggerProxy(p);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RayHitRecord rec{r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                         float(r.m_hitFraction), from.lerp(to, r.m_hitFraction), n};
        if (all) {
            hits.push_back(rec);
            return m_closestHitFraction;
        }
        if (hits.empty()) hits.push_back(rec);
        else hits[0] = rec;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    bool triggers = true;
    bool all = false;
    std::vector<RayHitRecord> hits;
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!(p->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        return triggers || !isTriggerProxy(p);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RayHitRecord rec{r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                         float(r.m_hitFraction), r.m_hitPointLocal, n};
        if (all) {
            hits.push_back(rec);
            return m_closestHitFraction;
        }
        if (hits.empty()) hits.push_back(rec);
        else hits[0] = rec;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    bool triggers = true;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!(p->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        return triggers || !isTriggerProxy(p);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (w0->getCollisionObject() == self) found.emplace_back(w1->getCollisionObject(), index1);
        else found.emplace_back(w0->getCollisionObject(), index0);
        return 0;
    }
};

// Direction to unit length and the cast length; false for a zero direction.
bool castSpan(const Vec3& direction, float maxDistance, Vec3& unit, float& length) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
    unit = direction / len;
    length = std::min(maxDistance, kMaxCast);
    return true;
}

}  // namespace

RaycastHit PhysicsWorld::Impl::makeHit(const btCollisionObject* o, int index, const btVector3& point,
                                       const btVector3& normal, float distance) const {
    RaycastHit h;
    ColliderProxy* p = partOf(o, index);
    h.point = toVec(point);
    h.normal = math::normalize(toVec(normal));
    h.distance = distance;
    if (p) {
        h.collider = p->collider;
        h.rigidbody = p->mover;
        h.transform = p->mover ? &p->mover->transform() : &p->collider->transform();
    }
    return h;
}

namespace {
// One hit per collider (its nearest), nearest first.
std::vector<RaycastHit> collectAll(const PhysicsWorld::Impl& m, std::vector<RayHitRecord>& recs, float length) {
    std::sort(recs.begin(), recs.end(), [](const RayHitRecord& a, const RayHitRecord& b) { return a.fraction < b.fraction; });
    std::vector<RaycastHit> out;
    out.reserve(recs.size());
    for (const auto& r : recs) {
        RaycastHit h = m.makeHit(r.object, r.index, r.point, r.normal, r.fraction * length);
        if (!h.collider) continue;
        bool seen = false;
        for (const auto& o : out)
            if (o.collider == h.collider) {
                seen = true;
                break;
            }
        if (!seen) out.push_back(h);
    }
    return out;
}
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) {
    Impl& m = *impl_;
    Vec3 unit;
    float length;
    if (!castSpan(direction, maxDistance, unit, length)) return false;
    m.flush();
    RayCallback cb;
    cb.from = toBt(origin);
    cb.to = toBt(origin + unit * length);
    cb.m_collisionFilterMask = layerMask;
    cb.triggers = m.hitTriggers(triggers, *this);
    m.dynamics->rayTest(cb.from, cb.to, cb);
    if (cb.hits.empty()) return false;
    const auto& r = cb.hits[0];
    RaycastHit h = m.makeHit(r.object, r.index, r.point, r.normal, r.fraction * length);
    if (!h.collider) return false;
    if (hit) *hit = h;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    Vec3 unit;
    float length;
    if (!castSpan(direction, maxDistance, unit, length)) return {};
    m.flush();
    RayCallback cb;
    cb.all = true;
    cb.from = toBt(origin);
    cb.to = toBt(origin + unit * length);
    cb.m_collisionFilterMask = layerMask;
    cb.triggers = m.hitTriggers(triggers, *this);
    m.dynamics->rayTest(cb.from, cb.to, cb);
    return collectAll(m, cb.hits, length);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    Vec3 unit;
    float length;
    if (!castSpan(direction, maxDistance, unit, length)) return false;
    m.flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.m_collisionFilterMask = layerMask;
    cb.triggers = m.hitTriggers(triggers, *this);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * length));
    m.dynamics->convexSweepTest(&sphere, from, to, cb, 0.f);
    if (cb.hits.empty()) return false;
    const auto& r = cb.hits[0];
    RaycastHit h = m.makeHit(r.object, r.index, r.point, r.normal, r.fraction * length);
    if (!h.collider) return false;
    if (hit) *hit = h;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    Vec3 unit;
    float length;
    if (!castSpan(direction, maxDistance, unit, length)) return {};
    m.flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.all = true;
    cb.m_collisionFilterMask = layerMask;
    cb.triggers = m.hitTriggers(triggers, *this);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * length));
    m.dynamics->convexSweepTest(&sphere, from, to, cb, 0.f);
    return collectAll(m, cb.hits, length);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius, int layerMask,
                                                   QueryTriggers triggers) {
    Impl& m = *impl_;
    m.flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    OverlapCallback cb;
    cb.self = &probe;
    cb.m_collisionFilterMask = layerMask;
    cb.triggers = m.hitTriggers(triggers, *this);
    m.dynamics->contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (auto& [o, index] : cb.found) {
        ColliderProxy* p = m.partOf(o, index);
        if (p && std::find(out.begin(), out.end(), p->collider) == out.end()) out.push_back(p->collider);
    }
    return out;
}

// ---------------------------------------------------------------- static facade

namespace {
PhysicsWorld& pw() { return World::current().system<PhysicsWorld>(); }
}  // namespace

bool Physics::raycast(const Vec3& o, const Vec3& d, RaycastHit* hit, float maxDistance, int mask, QueryTriggers q) {
    return pw().raycast(o, d, hit, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::raycastAll(const Vec3& o, const Vec3& d, float maxDistance, int mask, QueryTriggers q) {
    return pw().raycastAll(o, d, maxDistance, mask, q);
}
bool Physics::linecast(const Vec3& start, const Vec3& end, RaycastHit* hit, int mask, QueryTriggers q) {
    Vec3 d = end - start;
    float len = glm::length(d);
    if (!(len > 1e-12f)) return false;
    return pw().raycast(start, d, hit, len, mask, q);
}
bool Physics::sphereCast(const Vec3& o, float r, const Vec3& d, RaycastHit* hit, float maxDistance, int mask,
                         QueryTriggers q) {
    return pw().sphereCast(o, r, d, hit, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::sphereCastAll(const Vec3& o, float r, const Vec3& d, float maxDistance, int mask,
                                               QueryTriggers q) {
    return pw().sphereCastAll(o, r, d, maxDistance, mask, q);
}
std::vector<Collider*> Physics::overlapSphere(const Vec3& c, float r, int mask, QueryTriggers q) {
    return pw().overlapSphere(c, r, mask, q);
}
void Physics::ignoreLayerCollision(int a, int b, bool ignore) { pw().ignoreLayerCollision(a, b, ignore); }
bool Physics::getIgnoreLayerCollision(int a, int b) { return pw().layerCollisionIgnored(a, b); }
void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) { pw().ignoreCollision(a, b, ignore); }
bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) { return pw().collisionIgnored(a, b); }
Vec3 Physics::gravity() { return pw().gravity(); }
void Physics::setGravity(const Vec3& g) { pw().setGravity(g); }
bool Physics::queriesHitTriggers() { return pw().queriesHitTriggers(); }
void Physics::setQueriesHitTriggers(bool on) { pw().setQueriesHitTriggers(on); }
void Physics::syncTransforms() { pw().syncTransforms(); }

// ---------------------------------------------------------------- collider helpers

Rigidbody* Collider::attachedRigidbody() const {
    if (proxy_) {
        if (auto* pw = world().findSystem<PhysicsWorld>()) pw->impl().flush();
        if (proxy_) return proxy_->mover;
    }
    for (const Transform* t = &transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().components<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

}  // namespace engine
