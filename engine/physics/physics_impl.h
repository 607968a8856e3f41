#pragma once
// Private to engine/physics: the Bullet side shared by the physics layer's files (the world and
// its step in physics_world.cpp, shapes and Bullet objects in physics_shapes.cpp, queries in
// physics_queries.cpp, the rigid body calls in rigidbody.cpp). Nothing outside this folder
// includes it, so Bullet's headers stay here.
#include <cassert>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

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
    Transform* transform = nullptr;  // the collider's object's, for the sync
    GameObject* owner = nullptr;
    // Followed (moved by a rigid body: its place in Impl::followers) or watched (static: its
    // transform is watched, and it is looked at only when a watched change lies above it).
    size_t listed = 0;
    bool followed = false;
    bool watched = false;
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
    uint64_t lookedAt = 0;  // Transform::changeCount() when its pose was last compared
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;  // the body's object's, for the sync
    GameObject* owner = nullptr;
    size_t listed = 0;  // its place in Impl::bodyList
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectInfo info;
    Vec3 writtenPos{0.f};  // the pose last written to (or read from) the transform
    Quat writtenRot{1, 0, 0, 0};
    Vec3 scale{1.f};
    int layer = 0;
    uint64_t lookedAt = 0;  // Transform::changeCount() when its pose was last set or compared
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
    // The sync walks these every step: colliders moved by a rigid body, and the bodies. Static
    // colliders (most of a town) are watched instead (track).
    std::vector<ColliderProxy*> followers;
    std::vector<BodyProxy*> bodyList;
    std::vector<Handle<Transform>> watchedChanges;  // reused by the sync
    template <class P>
    static void unlist(std::vector<P*>& list, P& p) {
        list[p.listed] = list.back();
        list[p.listed]->listed = p.listed;
        list.pop_back();
    }
    std::vector<Id> dirty;  // objects whose Bullet objects must be rebuilt
    uint32_t ignore[32] = {};
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs;
    std::unordered_map<PairKey, Touch, PairKeyHash> touching;
    float lastDt = 0.02f;
    // True while Bullet steps. The world is locked then: no Bullet object may be added, rebuilt
    // or removed, and no callback delivered (asserted where that happens). Nothing of ours runs
    // inside the step but the pair filter, which only reads.
    bool stepping = false;
    // Trigger callbacks run one at a time: events raised by a callback (a collider disabled
    // inside onTriggerEnter) wait here until the running delivery returns.
    bool delivering = false;
    std::vector<TriggerEvent> queued;

    bool layerIgnored(int a, int b) const { return (ignore[a & 31] >> unsigned(b & 31)) & 1u; }
    bool allPartsIgnored(const ObjectInfo& a, const ObjectInfo& b) const;
    void markDirty(GameObject& go);
    void markSubtreeDirty(GameObject& go);
    // Follows or watches a collider as it now moves (or not: untrack before it goes).
    void track(ColliderProxy& p);
    void untrack(ColliderProxy& p);
    // A collider's pose (or layer, or scale) in Bullet brought up to its transform's.
    void syncCollider(ColliderProxy& p, uint64_t now);
    // The watched colliders at or below a changed transform.
    void syncWatchedBelow(Transform& t, uint64_t now);
    Rigidbody* moverOf(const Collider& c) const;
    void detachObject(ColliderProxy& p);
    void buildShape(ColliderProxy& p, const Vec3& scale, bool convexOnly);
    static btTransform poseOf(const Transform& t, const Vec3& localOffset);
    static btTransform poseAt(const Vec3& pos, const Quat& rot, const Vec3& scale, const Vec3& localOffset);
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
    // Bumped by every change of what a query can meet: a step, a pose sync, a Bullet object
    // added, rebuilt or removed. Casts made again with the same arguments while it stays are
    // answered from the memo (the sight casts of NPCs that look twice in one frame).
    uint64_t version = 1;
    struct CastMemo {
        uint64_t version = 0;
        Vec3 origin{0.f}, direction{0.f};
        float radius = 0, maxDistance = 0;
        int layerMask = 0;
        bool triggers = false, all = false;
        std::vector<RaycastHit> hits;
    };
    static constexpr size_t kCastMemos = 16;
    std::vector<CastMemo> memos;
    size_t nextMemo = 0;
    PhysicsWorld::CastCounts castCounts;
    bool hitTriggers(QueryTriggers q, const PhysicsWorld& pw) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && pw.queriesHitTriggers());
    }
    RaycastHit makeHit(const btCollisionObject* o, int index, const btVector3& point, const btVector3& normal,
                       float distance) const;
    // The one cast path of the queries: a ray (radius < 0) or a sphere swept along `direction`
    // up to `maxDistance`. `all`: one hit per collider, nearest first; otherwise the nearest
    // hit (or none).
    std::vector<RaycastHit> cast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                 int layerMask, bool triggers, bool all);
    std::vector<RaycastHit> castNow(const Vec3& origin, float radius, const Vec3& end, float length, int layerMask,
                                    bool triggers, bool all);
};

}  // namespace engine
