#pragma once
// Baking a navigation mesh from static geometry (Recast), into a Detour tile blob that
// NavSystem loads. One tile covers the whole geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/static_geometry.h"

namespace engine {

// Bake settings; a scene's "navigation" settings object names these fields.
struct NavBakeSettings {
    float agentRadius = 0.5f;    // metres kept clear of walls
    float agentHeight = 2.f;     // clearance needed overhead
    float agentClimb = 0.4f;     // highest step an agent walks up
    float walkableSlope = 45.f;  // degrees, steepest walkable surface
    float cellSize = 0.3f;       // horizontal voxel size (smaller: finer and slower)
    float cellHeight = 0.2f;     // vertical voxel size
    uint64_t hash() const;
};

// Fills `out` with the Detour data of the bake. False with `error` when nothing walkable was
// found or the input is unusable (empty, or too large for one tile).
bool bakeNavData(const StaticGeometry& geometry, const NavBakeSettings& settings, std::vector<unsigned char>& out,
                 std::string& error);

}  // namespace engine
