// Queries: rays and sphere casts (closest hit, or every hit nearest first) through one cast
// path, sphere overlaps, and the static Physics facade over the running world's PhysicsWorld.
#include <algorithm>

#include "engine/physics/physics_impl.h"

namespace engine {

namespace {

// The cap holds for finite distances too: cast() takes the smaller of the two, so a maxDistance of
// 200000 is cut to 100000 and nothing beyond that is found.
constexpr float kMaxCast = 1e5f;  // an "infinite" cast reaches this far

// A query sees an object on a layer of its mask, and a trigger only when asked to.
bool queryPasses(const btBroadphaseProxy* p, int mask, bool triggers) {
    // rebuild() adds every object with layerBit(layer) as its group, so this asks whether the mask
    // has that one bit. kAllLayers (-1) has all 32 bits set and passes each layer.
    if (!(p->m_collisionFilterGroup & mask)) return false;
    if (triggers) return true;
    // rebuild() sets this flag on trigger objects, which is how a trigger is told from a solid
    // here without reading its ObjectInfo.
    return !(static_cast<const btCollisionObject*>(p->m_clientObject)->getCollisionFlags() &
             btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// One hit as Bullet reports it, not yet tied to a collider. `object` is borrowed from the physics
// world; `fraction` runs from 0 at the cast's origin to 1 at its end.
struct HitRecord {
    const btCollisionObject* object;
    int index;  // part (compound child) or triangle
    float fraction;
    btVector3 point, normal;
};

// The hits a cast keeps: every one, or the nearest so far. Returns the fraction Bullet may
// clip further tests to.
struct Hits {
    bool all = false;
    std::vector<HitRecord> list;
    // With `all`, `closest` stays as it was, so Bullet keeps testing the full length. Otherwise it
    // shrinks to each accepted hit: after one at 0.6 Bullet looks only at what is nearer, so
    // replacing list[0] leaves the nearest and the list holds at most one record.
    btScalar add(const HitRecord& r, btScalar& closest) {
        if (all) {
            list.push_back(r);
            return closest;
        }
        if (list.empty()) list.push_back(r);
        else list[0] = r;
        closest = r.fraction;
        return r.fraction;
    }
};

// A normal is a direction, so only the object's rotation is applied to a local one, never its
// position.
btVector3 worldNormal(const btVector3& n, bool inWorld, const btCollisionObject* o) {
    return inWorld ? n : o->getWorldTransform().getBasis() * n;
}

// Bullet's ray result carries a fraction but no point, so the callback keeps both ends of the ray
// and interpolates between them. They must equal the ends given to rayTest.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    bool triggers = true;
    Hits hits;
    bool needsCollision(btBroadphaseProxy* p) const override { return queryPasses(p, m_collisionFilterMask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        // For a compound body Bullet puts the child number in m_triangleIndex; for a triangle mesh
        // it is the triangle. Without shape info the index is -1, and partOf() sorts the cases
        // out.
        return hits.add({r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                         float(r.m_hitFraction), from.lerp(to, r.m_hitFraction),
                         worldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_collisionObject)},
                        m_closestHitFraction);
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    bool triggers = true;
    Hits hits;
    bool needsCollision(btBroadphaseProxy* p) const override { return queryPasses(p, m_collisionFilterMask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it is stored
        // unchanged. Only the normal may need turning.
        return hits.add({r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                         float(r.m_hitFraction), r.m_hitPointLocal,
                         worldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_hitCollisionObject)},
                        m_closestHitFraction);
    }
};

// Collects what touches the probe of overlapSphere(). Bullet calls it for each contact point, so
// one object can be listed several times; overlapSphere() removes the repeats.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    bool triggers = true;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    bool needsCollision(btBroadphaseProxy* p) const override { return queryPasses(p, m_collisionFilterMask, triggers); }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // The probe can arrive on either side of the pair. The other side is the object found, and
        // its own index has to go with it.
        if (w0->getCollisionObject() == self) found.emplace_back(w1->getCollisionObject(), index1);
        else found.emplace_back(w0->getCollisionObject(), index0);
        return 0;
    }
};

}  // namespace

// Turns a hit object and index into the collider behind it. This relies on rebuild() filling
// `parts` in the same order as the compound's children.
ColliderProxy* PhysicsWorld::Impl::partOf(const btCollisionObject* o, int index) const {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info || info->parts.empty()) return nullptr;
    // Tested before the index is used, because for a lone mesh the index is a triangle number: a
    // hit on triangle 57 still belongs to parts[0].
    if (info->parts.size() == 1) return info->parts[0];
    if (index >= 0 && size_t(index) < info->parts.size()) return info->parts[size_t(index)];
    return info->parts[0];
}

RaycastHit PhysicsWorld::Impl::makeHit(const btCollisionObject* o, int index, const btVector3& point,
                                       const btVector3& normal, float distance) const {
    RaycastHit h;
    ColliderProxy* p = partOf(o, index);
    h.point = toVec(point);
    h.normal = math::normalize(toVec(normal));
    h.distance = distance;
    // Without a part the three pointers stay null, and castNow() drops such a hit. With a mover,
    // the transform is the rigid body's, which may sit on a parent of the collider's object.
    if (p) {
        h.collider = p->collider;
        h.rigidbody = p->mover;
        h.transform = p->mover ? &p->mover->transform() : &p->collider->transform();
    }
    return h;
}

std::vector<RaycastHit> PhysicsWorld::Impl::cast(const Vec3& origin, float radius, const Vec3& direction,
                                                 float maxDistance, int layerMask, bool triggers, bool all) {
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails them as well: a zero or NaN direction and a
    // negative or NaN distance return no hits before any other work is done.
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return {};
    // The direction is normalised first, so distances are world units whatever its length:
    // direction (0, 0, 4) with maxDistance 10 ends 10 units along z, not 40.
    const Vec3 end = origin + direction / len * std::min(maxDistance, kMaxCast);
    const float length = std::min(maxDistance, kMaxCast);
    // Must run before the memo lookup. Rebuilding an object raises `version`, so pending changes
    // have to be applied first or an outdated memo could still match.
    flush();
    ++castCounts.asked;
    // Arguments are compared exactly, with triggers already resolved to a bool. `version` starts
    // at 1 and an unused memo holds 0, so a fresh slot does not match.
    for (const CastMemo& m : memos)
        if (m.version == version && m.origin == origin && m.direction == direction && m.radius == radius &&
            m.maxDistance == maxDistance && m.layerMask == layerMask && m.triggers == triggers && m.all == all) {
            ++castCounts.reused;
            return m.hits;
        }
    std::vector<RaycastHit> out = castNow(origin, radius, end, length, layerMask, triggers, all);
    // The memos form a ring. The first 16 misses each add a slot and fill it; the 17th has
    // nextMemo 16, and 16 % 16 = 0 overwrites the oldest. The reference is taken after
    // emplace_back, which may move the vector's storage.
    if (memos.size() < kCastMemos) memos.emplace_back();
    CastMemo& m = memos[nextMemo++ % kCastMemos];
    // Positional initialisation: the values must follow the field order of CastMemo. An empty
    // result is stored too, so a repeated cast that hits nothing is also answered from the memo.
    m = CastMemo{version, origin, direction, radius, maxDistance, layerMask, triggers, all, out};
    return out;
}

std::vector<RaycastHit> PhysicsWorld::Impl::castNow(const Vec3& origin, float radius, const Vec3& end, float length,
                                                    int layerMask, bool triggers, bool all) {
    Hits hits;
    // A negative radius marks a ray. The public sphere casts clamp theirs to 0 or more, so they
    // cannot end up in this branch.
    if (radius < 0) {
        RayCallback cb;
        cb.from = toBt(origin);
        cb.to = toBt(end);
        cb.m_collisionFilterMask = layerMask;
        cb.triggers = triggers;
        cb.hits.all = all;
        dynamics->rayTest(cb.from, cb.to, cb);
        hits = std::move(cb.hits);
    } else {
        // A zero radius becomes 0.0001, so the swept shape keeps a size.
        btSphereShape sphere(std::max(radius, 1e-4f));
        SweepCallback cb;
        cb.m_collisionFilterMask = layerMask;
        cb.triggers = triggers;
        cb.hits.all = all;
        dynamics->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), toBt(origin)),
                                  btTransform(btQuaternion::getIdentity(), toBt(end)), cb, 0.f);
        hits = std::move(cb.hits);
    }
    // Bullet reports "all" hits in no particular order: nearest first, one per collider.
    std::sort(hits.list.begin(), hits.list.end(),
              [](const HitRecord& a, const HitRecord& b) { return a.fraction < b.fraction; });
    std::vector<RaycastHit> out;
    out.reserve(hits.list.size());
    for (const HitRecord& r : hits.list) {
        // The fraction is scaled by the capped length: 0.25 of a 40 unit cast is a distance of 10.
        // For a sphere this is how far its centre has travelled.
        RaycastHit h = makeHit(r.object, r.index, r.point, r.normal, r.fraction * length);
        if (!h.collider) continue;
        bool seen = false;
        // Compares colliders, not Bullet objects, because one compound body can hold several
        // colliders. The list is sorted, so the first hit kept for a collider is its nearest, even
        // when a mesh reports many triangles.
        for (const RaycastHit& o : out) seen = seen || o.collider == h.collider;
        if (!seen) out.push_back(h);
    }
    return out;
}

namespace {
// On a miss `*hit` is left untouched, so callers must check the returned bool before reading it.
bool closest(std::vector<RaycastHit> hits, RaycastHit* hit) {
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}
constexpr float kRay = -1.f;  // the cast radius of a ray
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) {
    Impl& m = *impl_;
    // UseGlobal is resolved to a plain bool before the cast, so changing the global setting also
    // changes the memo key.
    return closest(m.cast(origin, kRay, direction, maxDistance, layerMask, m.hitTriggers(triggers, *this), false), hit);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    return m.cast(origin, kRay, direction, maxDistance, layerMask, m.hitTriggers(triggers, *this), true);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    // The clamp matters beyond the shape's size: a negative radius passed on would be taken for a
    // ray.
    return closest(m.cast(origin, std::max(radius, 0.f), direction, maxDistance, layerMask,
                          m.hitTriggers(triggers, *this), false),
                   hit);
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, int layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    return m.cast(origin, std::max(radius, 0.f), direction, maxDistance, layerMask, m.hitTriggers(triggers, *this), true);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius, int layerMask,
                                                   QueryTriggers triggers) {
    Impl& m = *impl_;
    // Brings pending rebuilds in before the test, as cast() does. Overlaps are not memoised and
    // not counted in castCounts.
    m.flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world, so there is nothing to remove
    // afterwards. The callback recognises it by its address.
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
        // Keeps each collider once, however many contact points or compound children led to it.
        // Objects without parts are skipped.
        if (p && std::find(out.begin(), out.end(), p->collider) == out.end()) out.push_back(p->collider);
    }
    return out;
}

// ---------------------------------------------------------------- static facade

namespace {
// Looked up on every call, so the facade follows whichever world is current at that moment.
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
    // `d` goes in unnormalised because cast() normalises it, and its length becomes the maximum
    // distance: from (0,0,0) to (3,0,4) the ray stops after 5 units, exactly at `end`.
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
// `asked` counts ray and sphere casts with valid arguments, including those answered from a memo,
// which `reused` counts separately.
PhysicsWorld::CastCounts PhysicsWorld::castCounts() const { return impl_->castCounts; }

}  // namespace engine
