#pragma once
// Physics queries and collision settings of the running world (World::current()), as static
// calls. Each forwards to that world's PhysicsWorld system (physics_world.h), which offers the
// same calls for a given world.
//
// Layers: a collider's layer is its object's layer (0..31). A layer mask has bit n set for
// layer n; kAllLayers (-1) takes every layer. Queries see layer changes and moved static
// colliders from the next fixed step (or after Physics::syncTransforms()); added, removed,
// enabled and disabled colliders at once.
//
// Ownership: the pointers inside a RaycastHit and the colliders returned by overlapSphere are
// valid for the current frame only. Store Handle<T> to keep them longer.
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

inline constexpr int kAllLayers = -1;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query hits trigger volumes. UseGlobal follows Physics::queriesHitTriggers()
// (true unless changed).
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vec3 point{0.f};           // world point of contact
    Vec3 normal{0.f};          // surface normal at the point, unit length
    float distance = 0;        // along the cast from its origin (for sphere casts: of the sphere's centre)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached rigid body, or null
    Transform* transform = nullptr;  // the rigid body's transform if any, else the collider's
};

class Physics {
public:
    // Closest hit along a ray. `direction` need not be unit length (a zero one hits nothing).
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
                        float maxDistance = kInfinity, int layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider along the ray, one hit each (its nearest), SORTED BY DISTANCE, nearest first.
    static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity, int layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    // A ray from `start` to `end`.
    static bool linecast(const Vec3& start, const Vec3& end, RaycastHit* hit = nullptr,
                         int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // A sphere of `radius` swept from `origin` along `direction`. Colliders the sphere already
    // overlaps at its start are not reported.
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                           float maxDistance = kInfinity, int layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider the swept sphere touches, one hit each, SORTED BY DISTANCE, nearest first.
    static std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                 float maxDistance = kInfinity, int layerMask = kAllLayers,
                                                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider touching or inside the sphere, each once, in no particular order.
    static std::vector<Collider*> overlapSphere(const Vec3& centre, float radius, int layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Collision settings (kept by the world's PhysicsWorld across scene changes).
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    // Pairs already in contact separate at the next step (triggers report their leave then).
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool getIgnoreCollision(const Collider& a, const Collider& b);

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);
    // Pushes moved transforms and layer changes into the physics world now.
    static void syncTransforms();
};

}  // namespace engine
