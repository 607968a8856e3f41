#pragma once
// The walking route between two places: the navigation mesh's shortest path from the mesh point
// under `from` to the one under `to` (each looked for within `reach` metres), as its corners,
// `from` itself first. False, with `out` empty, when either end is off the mesh or the path
// stops short of `to` (a partial path leads nowhere the player wants to go).
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace game {

bool WalkingRoute(engine::World& w, const engine::Vec3& from, const engine::Vec3& to, std::vector<engine::Vec3>& out,
                  float reach = 2.5f);

}  // namespace game
