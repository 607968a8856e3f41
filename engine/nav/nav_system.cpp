// Detour side of navigation: the mesh, its queries, the crowd and the agent calls.
#include "engine/nav/nav_system.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/nav/crowd_tuning.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine {

namespace {
using crowd::kMaxAgentRadius;
using crowd::kMaxAgents;
using crowd::kMaxPath;

// Detour takes points as float[3], so this relies on x, y and z lying next to each other in Vec3.
// The pointer goes into `v` and is only good while `v` lives.
const float* f3(const Vec3& v) { return &v.x; }
Vec3 v3(const float* p) { return Vec3(p[0], p[1], p[2]); }
}  // namespace

// `radius` is the clamped radius from paramsOf. `avoidance` is the index of a preset that loadData
// filled from kAvoidance: 1 only for an agent that is both moving and crowded, otherwise 0. A
// radius of 0.5 gives a path optimization range of 15 m.
crowd::AgentSteering crowd::agentSteering(float radius, bool standing, bool crowded) {
    AgentSteering s;
    s.avoidance = crowded && !standing ? 1 : 0;
    s.pathOptimizationRange = radius * 30.f;
    if (standing) {
        s.collisionQueryRange = radius * kStandingQueryRadii;
        // Without flags the crowd skips steering round others, separation and path optimization.
        // It still pushes overlapping agents apart using the neighbours it finds, so the query
        // range above must not drop to zero.
        s.updateFlags = 0;
        return s;
    }
    s.collisionQueryRange = radius * kMovingQueryRadii;
    s.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return s;
}

// The rule the rest depends on: slot_ >= 0 means that the crowd exists and bySlot[slot_] is that
// agent. Code that frees the crowd must set slot_ to -1 first, because the agent calls use the
// crowd without another null test once slot_ is valid.
struct NavSystem::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    // Serves the direct queries here. The crowd plans with its own filter (queryFilterType 0), so
    // area costs or flags changed on one side have to be changed on the other too.
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;  // every enabled agent, on the mesh or not
    std::vector<NavMeshAgent*> bySlot;  // crowd slot -> agent

    ~Impl() { freeAll(); }
    // The crowd and the query refer to the mesh, so they go first. The pointers are nulled so that
    // a second call, such as the destructor's after clear, does nothing. Agents are not touched:
    // their slots must be reset beforehand.
    void freeAll() {
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        bySlot.assign(kMaxAgents, nullptr);
    }

    // Not a plain conversion: it also records in the agent what the crowd is about to get, which
    // afterTick compares against. Call it only when the result is really handed to the crowd.
    dtCrowdAgentParams paramsOf(NavMeshAgent& a) {
        dtCrowdAgentParams p{};
        p.radius = math::clamp(a.radius, 0.05f, kMaxAgentRadius);
        p.height = std::max(a.height, 0.1f);
        p.maxAcceleration = std::max(a.acceleration, 0.f);
        p.maxSpeed = std::max(a.speed, 0.f);
        const bool standing = a.standing();
        const bool crowded = crowdedNow(a);
        const crowd::AgentSteering steer = crowd::agentSteering(p.radius, standing, crowded);
        p.collisionQueryRange = steer.collisionQueryRange;
        p.pathOptimizationRange = steer.pathOptimizationRange;
        p.separationWeight = steer.separationWeight;
        p.updateFlags = steer.updateFlags;
        p.obstacleAvoidanceType = steer.avoidance;
        p.queryFilterType = 0;
        // The raw fields are kept, not the clamped ones. A radius of 0 is used as 0.05; had 0.05
        // been recorded, afterTick would see a difference on each frame and send the parameters
        // again.
        a.applied_[0] = a.speed;
        a.applied_[1] = a.acceleration;
        a.applied_[2] = a.radius;
        a.applied_[3] = a.height;
        a.applied_[4] = a.stoppingDistance;
        a.appliedStanding_ = standing;
        a.appliedCrowded_ = crowded;
        return p;
    }

    // A moving agent with kCrowdedNeighbours or more neighbours at the last update.
    bool crowdedNow(const NavMeshAgent& a) const {
        // An agent without a slot counts as not crowded, so a newly placed one starts with preset
        // 0 and can change on a later tick. Movement is not tested here; agentSteering ignores the
        // result for a standing agent.
        return crowd && a.slot_ >= 0 && crowd->getAgent(a.slot_)->nneis >= crowd::kCrowdedNeighbours;
    }

    // `ext` is the half size of the search box. Detour reports success with a zero reference when
    // the box holds no polygon, hence the extra test of `ref`. `out` and `over` are written only
    // on success.
    bool nearest(const Vec3& p, const Vec3& ext, dtPolyRef& ref, Vec3& out, bool* over = nullptr) const {
        if (!query) return false;
        ref = 0;
        bool isOver = false;
        float pt[3];
        if (dtStatusFailed(query->findNearestPoly(f3(p), f3(ext), &filter, &ref, pt, &isOver)) || !ref) return false;
        out = v3(pt);
        if (over) *over = isOver;
        return true;
    }

    // Puts the agent into the crowd at the mesh point near `pos`; off the mesh if none.
    void place(NavMeshAgent& a, const Vec3& pos) {
        // Leaving the old slot first means that an early return below leaves the agent off the
        // mesh, and that it never holds two slots.
        unplace(a);
        if (!crowd) return;
        // With a radius of 0.5 and a height of 2 the box reaches 0.6 m sideways and 2 m up and
        // down.
        float r = math::clamp(a.radius, 0.05f, kMaxAgentRadius) + 0.1f;
        dtPolyRef ref;
        Vec3 at;
        if (!nearest(pos, Vec3(r, std::max(a.height, 1.f), r), ref, at)) return;
        // The box has corners: a point 0.5 m off in both x and z fits a 0.6 m box but is 0.71 m
        // away, so it is turned down here.
        if (glm::length(Vec2(at.x - pos.x, at.z - pos.z)) > r) return;
        dtCrowdAgentParams params = paramsOf(a);
        int slot = crowd->addAgent(f3(at), &params);
        if (slot < 0) {
            Log::warning(fmt::format("navigation: more than {} agents; '{}' stays off the mesh", kMaxAgents,
                                     World::pathOf(a.gameObject())));
            return;
        }
        // The slot is stored only after addAgent succeeded; a full crowd returns a negative index
        // and the agent stays registered without a slot.
        a.slot_ = slot;
        bySlot[size_t(slot)] = &a;
        a.transform().setPosition(at);
        // Read back instead of copied from `at`, so rounding inside the transform is not taken for
        // a move made by code in afterTick.
        a.written_ = a.transform().position();
    }

    // Leaves the destination alone, so a caller that places the agent again can plan towards it
    // with request. The crowd may give the freed index to another agent, which is why slot_ must
    // not survive.
    void unplace(NavMeshAgent& a) {
        if (a.slot_ < 0) return;
        if (crowd) crowd->removeAgent(a.slot_);
        bySlot[size_t(a.slot_)] = nullptr;
        a.slot_ = -1;
    }

    // Dropping the target alone would let the agent brake by its acceleration: from 3.5 m/s at 8
    // m/s² that takes about 0.44 s. Zeroing the velocities stops it at once.
    void halt(NavMeshAgent& a) {
        if (a.slot_ < 0) return;
        crowd->resetMoveTarget(a.slot_);
        dtCrowdAgent* ag = crowd->getEditableAgent(a.slot_);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }

    // Plans again from the stored destination after a stop, a move or a new mesh. The polygon is
    // looked up afresh because references from an earlier mesh mean nothing in the new one. On
    // false the destination is kept, but the crowd has no new target.
    bool request(NavMeshAgent& a) {
        if (a.slot_ < 0) return false;
        dtPolyRef ref;
        Vec3 at;
        if (!nearest(a.destination_, Vec3(2, 4, 2), ref, at)) return false;
        return crowd->requestMoveTarget(a.slot_, ref, f3(at));
    }

    // Remaining path length of an agent with a valid target.
    float remaining(const NavMeshAgent& a) const {
        // Needs a valid slot and a target in the VALID state; the callers check both.
        const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
        const Vec3 pos = v3(ag->npos);
        // The corners end the path: sum them.
        if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            // Example: from (0,0,0) over corners (3,0,0) and (3,0,4) the sum is 3 + 4 = 7.
            float d = 0;
            Vec3 prev = pos;
            for (int i = 0; i < ag->ncorners; ++i) {
                Vec3 c = v3(&ag->cornerVerts[i * 3]);
                d += glm::length(c - prev);
                prev = c;
            }
            return d;
        }
        // The crowd keeps only the next few corners. When the last of them is not the end, the
        // whole corridor is straightened here, which costs more; if that fails, the straight
        // distance stands in.
        const dtPathCorridor& cor = ag->corridor;
        float straight[kMaxPath * 3];
        int n = 0;
        if (dtStatusFailed(query->findStraightPath(ag->npos, cor.getTarget(), cor.getPath(), cor.getPathCount(), straight,
                                                   nullptr, nullptr, &n, kMaxPath)) ||
            n == 0)
            return glm::length(a.destination_ - pos);
        // The first point returned is the start itself, so it adds practically nothing to the sum.
        float d = 0;
        Vec3 prev = pos;
        for (int i = 0; i < n; ++i) {
            Vec3 c = v3(&straight[i * 3]);
            d += glm::length(c - prev);
            prev = c;
        }
        return d;
    }
};

NavSystem::NavSystem(World& w) : world_(w), impl_(std::make_unique<Impl>()) { impl_->bySlot.assign(kMaxAgents, nullptr); }

NavSystem::~NavSystem() {
    // Agents can still be asked things after the system is gone; with slot -1 they answer as
    // agents off the mesh.
    for (NavMeshAgent* a : impl_->agents) a->slot_ = -1;
}

bool NavSystem::hasMesh() const { return impl_->mesh != nullptr; }
size_t NavSystem::agentCount() const { return impl_->agents.size(); }
void* NavSystem::nativeMesh() { return impl_->mesh; }

// Agents stay registered and keep their destinations, so the next loadData can place them and send
// them on. The slots are reset before the crowd is freed to keep the rule of Impl.
void NavSystem::clear() {
    Impl& m = *impl_;
    for (NavMeshAgent* a : m.agents) a->slot_ = -1;
    m.freeAll();
}

int NavSystem::polygonCount() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh* mesh = impl_->mesh;
    // Tile 0 is the whole mesh, because loadData builds it from a single block of data.
    const dtMeshTile* tile = mesh->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// The old mesh is dropped first, so a false return leaves the world without a mesh, not with the
// previous one.
bool NavSystem::loadData(std::vector<unsigned char> bytes) {
    Impl& m = *impl_;
    clear();
    if (bytes.empty()) return false;
    // Copied into Detour's own allocator because DT_TILE_FREE_DATA makes the mesh release the
    // block with dtFree; memory of the vector must not be handed over.
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (!data) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    m.mesh = dtAllocNavMesh();
    // The mesh owns the data only once its tile is added: on any failure it is ours to free.
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, int(bytes.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::warning("navigation: the baked data could not be loaded");
        m.freeAll();
        return false;
    }
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, crowd::kQueryNodes)) || !m.crowd ||
        !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) {
        Log::warning("navigation: out of memory for the mesh queries");
        // By now the mesh owns the data, so freeing the mesh frees it too and a separate dtFree
        // would release it twice.
        m.freeAll();
        return false;
    }
    for (int i = 0; i < crowd::kAvoidancePresets; ++i) {
        // Values not set below keep Detour's defaults. Preset 0 is already changed when preset 1
        // copies it, which has no effect as long as each round writes the same four fields.
        dtObstacleAvoidanceParams oa = *m.crowd->getObstacleAvoidanceParams(0);
        oa.velBias = crowd::kAvoidance[i].velocityBias;
        oa.adaptiveDivs = crowd::kAvoidance[i].divisions;
        oa.adaptiveRings = crowd::kAvoidance[i].rings;
        oa.adaptiveDepth = crowd::kAvoidance[i].depth;
        m.crowd->setObstacleAvoidanceParams(i, &oa);
    }
    // Agents that were waiting for a mesh (or were on the old one) are placed again.
    for (NavMeshAgent* a : m.agents) {
        m.place(*a, a->transform().position());
        // A stopped agent gets no target here; setIsStopped(false) requests it later.
        if (a->hasDestination_ && !a->arrived_ && !a->stopped_) m.request(*a);
    }
    return true;
}

bool NavSystem::bake(const NavBakeSettings& s) { return bake(collectStaticGeometry(world_), s); }

// Does not touch the current mesh on success; the swap happens in loadData. The settings are
// remembered even when the bake fails.
bool NavSystem::bakeData(const StaticGeometry& g, const NavBakeSettings& s, std::vector<unsigned char>& data) {
    settings_ = s;
    fromCache_ = false;
    std::string error;
    if (bakeNavData(g, s, data, error)) return true;
    clear();
    Log::warning("navigation bake: " + error);
    return false;
}

bool NavSystem::bake(const StaticGeometry& g, const NavBakeSettings& s) {
    std::vector<unsigned char> data;
    return bakeData(g, s, data) && loadData(std::move(data));
}

// Tries the cache, and falls back to a bake when the file cannot be read, does not match the key
// or is refused by loadData. `why` carries the reason to the log.
bool NavSystem::bakeCached(const StaticGeometry& g, const NavBakeSettings& s, const std::string& cacheFile, uint64_t key) {
    settings_ = s;
    std::vector<unsigned char> data;
    std::string why;
    if (readNavCache(cacheFile, key, data, why)) {
        if (loadData(std::move(data))) {
            fromCache_ = true;
            return true;
        }
        why = "Detour refused it";
    }
    // Worth knowing where a bake costs a phone seconds at the start of a mission.
    if (std::error_code ec; std::filesystem::exists(cacheFile, ec))
        Log::info("navigation: cache " + cacheFile + " is not used (" + why + "); baking again");
    else
        Log::info("navigation: no cache at " + cacheFile + "; baking");
    // The vector may have been moved from above, which leaves its content unspecified.
    data.clear();
    if (!bakeData(g, s, data)) return false;
    // Written before loading because loadData takes the bytes away. A failed write does not fail
    // the bake.
    if (!writeNavCache(cacheFile, key, data))
        Log::debug("navigation: cannot write the cache " + cacheFile + "; the bake stays in memory");
    return loadData(std::move(data));
}

bool NavSystem::samplePosition(const Vec3& p, float maxDistance, Vec3* out) const {
    dtPolyRef ref;
    Vec3 at;
    float d = std::max(maxDistance, 0.01f);
    if (!impl_->nearest(p, Vec3(d), ref, at)) return false;
    // The box also reaches points beyond the distance: with 1 m, a point 0.8 m off in x and z is
    // 1.13 m away and is refused. A distance of zero or less counts as 1 cm.
    if (glm::length(at - p) > d) return false;
    if (out) *out = at;
    return true;
}

bool NavSystem::isOnMesh(const Vec3& p, float verticalRange) const {
    dtPolyRef ref;
    Vec3 at;
    bool over = false;
    if (!impl_->nearest(p, Vec3(0.05f, std::max(verticalRange, 0.01f), 0.05f), ref, at, &over)) return false;
    // Finding a polygon is not enough: 3 cm outside an edge the 5 cm box still finds one, but the
    // point is not over it.
    return over;
}

// Both ends are first snapped to the mesh, so the corners run between the snapped points and not
// exactly between `from` and `to`. `corners` is emptied even when the call fails.
bool NavSystem::calculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
    const Impl& m = *impl_;
    corners.clear();
    dtPolyRef a, b;
    Vec3 pa, pb;
    if (!m.nearest(from, Vec3(2, 4, 2), a, pa) || !m.nearest(to, Vec3(2, 4, 2), b, pb)) return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(m.query->findPath(a, b, f3(pa), f3(pb), &m.filter, path, &n, kMaxPath)) || n == 0) return false;
    // Detour also reports success for a path that ends at the closest polygon it could reach, or
    // that was cut off at kMaxPath; comparing the last polygon catches both.
    if (path[n - 1] != b) return false;  // only a partial path
    float straight[kMaxPath * 3];
    int ns = 0;
    if (dtStatusFailed(m.query->findStraightPath(f3(pa), f3(pb), path, n, straight, nullptr, nullptr, &ns, kMaxPath)))
        return false;
    for (int i = 0; i < ns; ++i) corners.push_back(v3(&straight[i * 3]));
    return !corners.empty();
}

void NavSystem::addAgent(NavMeshAgent& a) {
    Impl& m = *impl_;
    // A second entry would make the loops of loadData and afterTick handle the agent twice.
    if (std::find(m.agents.begin(), m.agents.end(), &a) != m.agents.end()) return;
    m.agents.push_back(&a);
    m.place(a, a.transform().position());
}

void NavSystem::removeAgent(NavMeshAgent& a) {
    Impl& m = *impl_;
    m.unplace(a);
    m.agents.erase(std::remove(m.agents.begin(), m.agents.end(), &a), m.agents.end());
}

void NavSystem::sceneUnloading(World&, const std::string&) { clear(); }

// Works in three stages: hand changed settings and moved transforms to the crowd, advance the
// crowd, then copy its positions back to the transforms. The first stage must come first, or the
// copy would overwrite moves made by code.
void NavSystem::afterTick(World& w) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    // Setting changes and moves made by code.
    for (NavMeshAgent* a : m.agents) {
        if (a->slot_ < 0) continue;
        // Standing and crowded count as settings: an agent that arrives in this tick gets the
        // lighter steering at the start of the next one.
        if (a->applied_[0] != a->speed || a->applied_[1] != a->acceleration || a->applied_[2] != a->radius ||
            a->applied_[3] != a->height || a->appliedStanding_ != a->standing() || a->appliedCrowded_ != m.crowdedNow(*a)) {
            dtCrowdAgentParams p = m.paramsOf(*a);
            m.crowd->updateAgentParameters(a->slot_, &p);
        }
        a->applied_[4] = a->stoppingDistance;
        Vec3 p = a->transform().position();
        // Anything beyond 1 mm counts as a move by code. Placing gives a fresh slot without a
        // target, so the path is requested again. If no mesh is near, slot_ becomes -1 and later
        // ticks skip the agent.
        if (glm::length(p - a->written_) > 1e-3f) {
            m.place(*a, p);
            if (a->slot_ >= 0 && a->hasDestination_ && !a->arrived_ && !a->stopped_) m.request(*a);
        }
    }
    const float dt = w.clock().deltaTime;
    // With time frozen the changes above are still taken over, but nobody moves and no transform
    // is written.
    if (dt <= 0) return;
    m.crowd->update(dt, nullptr);
    for (NavMeshAgent* a : m.agents) {
        if (a->slot_ < 0) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->slot_);
        if (a->hasDestination_ && !a->arrived_ && !a->stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // A path is never shorter than the straight line to its end: only an agent that
            // close to the end can have arrived, so only then is the path measured.
            const float stop = std::max(a->stoppingDistance, crowd::kArriveDistance);
            // Example: with a stopping distance of 1, an agent 0.8 m from its target but behind a
            // wall with 6 m to walk passes the first test, fails the second and goes on.
            if (dtVdist(ag->npos, ag->corridor.getTarget()) <= stop && m.remaining(*a) <= stop) {
                a->arrived_ = true;
                // `ag` points into the crowd, so the velocity read below is already zero and the
                // agent does not turn in the frame it arrives.
                m.halt(*a);
            }
        }
        Transform& t = a->transform();
        t.setPosition(v3(ag->npos));
        // Without this the crowd's own movement would look like a move by code on the next tick,
        // and the agent would be placed anew and lose its speed.
        a->written_ = t.position();
        Vec3 v = v3(ag->vel);
        v.y = 0;
        const float speed = glm::length(v);
        // Below 5 cm/s the direction is mostly noise, and the threshold also keeps the division by
        // `speed` away from zero. At 120 degrees per second and a tick of 0.02 s the turn is at
        // most 2.4 degrees.
        if (a->updateRotation && speed > 0.05f) {
            const Quat now = t.rotation();
            // Walking straight on (the common case) leaves the rotation as it is.
            if (glm::dot(now * math::kForward, v / speed) < 1.f - 1e-6f)
                t.setRotation(math::rotateTowards(now, math::lookRotation(v), a->angularSpeed * dt));
        }
    }
}

// ---------------------------------------------------------------- agent calls

namespace {
// Null when the world has no NavSystem; callers test it before they touch the crowd.
NavSystem::Impl* implOf(const NavMeshAgent& a) {
    auto* ns = a.world().findSystem<NavSystem>();
    return ns ? &ns->impl() : nullptr;
}
}  // namespace

void NavMeshAgent::onEnable() { world().system<NavSystem>().addAgent(*this); }
void NavMeshAgent::onDisable() {
    if (auto* ns = world().findSystem<NavSystem>()) ns->removeAgent(*this);
}

// Stores the snapped mesh point, so destination() can differ from `target`. On false the previous
// destination and path stay as they were. For a stopped agent the point is only stored, and still
// gives true.
bool NavMeshAgent::setDestination(const Vec3& target) {
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0) {
        Log::debug("setDestination: '" + World::pathOf(gameObject()) + "' is not on a navigation mesh");
        return false;
    }
    dtPolyRef ref;
    Vec3 at;
    if (!m->nearest(target, Vec3(2, 4, 2), ref, at)) return false;
    destination_ = at;
    hasDestination_ = true;
    arrived_ = false;
    if (!stopped_) m->crowd->requestMoveTarget(slot_, ref, f3(at));
    return true;
}

void NavMeshAgent::setIsStopped(bool on) {
    if (stopped_ == on) return;
    stopped_ = on;
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0) return;
    // Halting discards the crowd's target; only destination_ survives. Resuming therefore plans a
    // new path from where the agent stands now.
    if (on) m->halt(*this);
    else if (hasDestination_ && !arrived_) m->request(*this);
}

bool NavMeshAgent::hasPath() const {
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0 || !hasDestination_ || arrived_) return false;
    // Halting reset the crowd's target state, so for a stopped agent the kept destination has to
    // answer.
    if (stopped_) return true;
    return m->crowd->getAgent(slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPending() const {
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0 || !hasDestination_ || arrived_ || stopped_) return false;
    // These are the states between a request and a usable path. Planning advances inside the crowd
    // update, so a path stays pending while time is frozen. If planning fails, hasPath and
    // pathPending are both false.
    unsigned char s = m->crowd->getAgent(slot_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    NavSystem::Impl* m = implOf(*this);
    // In these cases the crowd has no finished path to the destination to measure, so the straight
    // distance is given.
    if (!m || slot_ < 0 || arrived_ || stopped_ || m->crowd->getAgent(slot_)->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::length(destination_ - transform().position());
    return m->remaining(*this);
}

Vec3 NavMeshAgent::velocity() const {
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0 || stopped_) return Vec3(0.f);
    return v3(m->crowd->getAgent(slot_)->vel);
}

bool NavMeshAgent::isOnNavMesh() const { return slot_ >= 0; }

// Uses only the agent's own fields, so paramsOf can ask before the agent has a slot.
bool NavMeshAgent::standing() const { return stopped_ || arrived_ || !hasDestination_ || speed <= 0; }

crowd::AgentSteering NavMeshAgent::steering() const {
    NavSystem::Impl* m = implOf(*this);
    if (!m || slot_ < 0) return {};
    const dtCrowdAgentParams& p = m->crowd->getAgent(slot_)->params;
    // Read from the crowd, so a change made in this frame shows after the next afterTick. The
    // order must match the fields of AgentSteering.
    return {p.collisionQueryRange, p.pathOptimizationRange, p.separationWeight, p.updateFlags, p.obstacleAvoidanceType};
}

bool NavMeshAgent::warp(const Vec3& position) {
    // The path is dropped even if the warp then fails. Doing it before placing also makes paramsOf
    // choose the standing steering. isStopped is left as it was.
    hasDestination_ = false;
    arrived_ = false;
    NavSystem::Impl* m = implOf(*this);
    if (!m) return false;
    // A disabled agent is not in the list; placing it would let it occupy a crowd slot and be
    // moved.
    if (std::find(m->agents.begin(), m->agents.end(), this) == m->agents.end()) return false;
    m->place(*this, position);
    return slot_ >= 0;
}

void NavMeshAgent::resetPath() {
    hasDestination_ = false;
    arrived_ = false;
    NavSystem::Impl* m = implOf(*this);
    // Unlike halt this leaves the velocity, so the agent brakes by its acceleration and does not
    // stop dead.
    if (m && slot_ >= 0) m->crowd->resetMoveTarget(slot_);
}

}  // namespace engine
