#pragma once
// NavSystem: the navigation mesh of a world and the crowd of its agents (Detour), as an
// engine system (world.system<NavSystem>()). Detour's types stay inside nav_system.cpp.
//
// The mesh comes from a bake of the world's static colliders (bake), usually started by the
// scene's "navigation" settings while the scene loads (nav_types.h): a scene's bake is cached
// beside the scene file. Agents are moved in afterTick by the frame's scaled time (a time
// scale of 0 freezes them). A scene change drops the mesh; agents that survive it are off the
// mesh until the next bake. The crowd's limits (agents at once, polygons of a path) and its
// steering are in crowd_tuning.h.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_bake.h"

namespace engine {

class NavMeshAgent;

class NavSystem : public System {
public:
    explicit NavSystem(World& w);
    ~NavSystem() override;

    void afterTick(World&) override;
    void sceneUnloading(World&, const std::string& nextScene) override;

    // Bakes from the world's static colliders now and replaces the mesh. False (logged as a
    // warning) when nothing walkable was found; the old mesh is then dropped.
    bool bake(const NavBakeSettings& settings);
    bool bake(const StaticGeometry& geometry, const NavBakeSettings& settings);
    // As bake, through a cache file: when `cacheFile` holds a bake with this key it is loaded,
    // otherwise the bake runs and is written there (a folder that cannot be written only costs
    // a debug line). The key must change whenever the input does.
    bool bakeCached(const StaticGeometry& geometry, const NavBakeSettings& settings, const std::string& cacheFile,
                    uint64_t key);
    bool lastBakeFromCache() const { return fromCache_; }
    bool hasMesh() const;
    void clear();
    const NavBakeSettings& settings() const { return settings_; }
    int polygonCount() const;

    // The mesh point nearest `p` within `maxDistance` (a box of that half size); false if none.
    bool samplePosition(const Vec3& p, float maxDistance, Vec3* out) const;
    // True when `p` lies over the mesh (seen from above) within `verticalRange` of its surface.
    bool isOnMesh(const Vec3& p, float verticalRange = 2.f) const;
    // The corner points of the shortest path (start and end included); false if none, and for a
    // path across more than crowd::kMaxPath polygons.
    bool calculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

    size_t agentCount() const;
    // For benchmarks: the underlying dtNavMesh (null without a mesh), as an opaque pointer.
    void* nativeMesh();

    // Internal, for NavMeshAgent.
    void addAgent(NavMeshAgent& a);
    void removeAgent(NavMeshAgent& a);
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    // Bakes into `data`; on failure clears the mesh and logs why.
    bool bakeData(const StaticGeometry& geometry, const NavBakeSettings& settings, std::vector<unsigned char>& data);
    bool loadData(std::vector<unsigned char> data);
    World& world_;
    std::unique_ptr<Impl> impl_;
    NavBakeSettings settings_;
    bool fromCache_ = false;
};

}  // namespace engine
