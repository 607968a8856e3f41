/*
 * Snaps both ends to the navigation mesh, asks for a path between them and accepts it when its
 * last corner lies close enough to the goal.
 */
#include "game/npc/walking_route.h"

#include "engine/core/world.h"
#include "engine/nav/nav_system.h"

namespace game {

namespace {
constexpr float kArrivedWithin = 1.0f;  // metres: a path ending farther from the goal is partial
}

bool WalkingRoute(engine::World& w, const engine::Vec3& from, const engine::Vec3& to, std::vector<engine::Vec3>& out,
                  float reach) {
    out.clear();
    const engine::NavSystem* nav = w.findSystem<engine::NavSystem>();
    engine::Vec3 a, b;
    // The goal is compared later as its mesh point b, not as the raw position.
    if (!nav || !nav->samplePosition(from, reach, &a) || !nav->samplePosition(to, reach, &b)) return false;
    std::vector<engine::Vec3> corners;
    if (!nav->calculatePath(a, b, corners) || corners.empty() ||
        engine::math::distance(corners.back(), b) > kArrivedWithin)
        return false;
    // One extra place for the unsnapped start, put before the corners.
    out.reserve(corners.size() + 1);
    out.push_back(from);
    out.insert(out.end(), corners.begin(), corners.end());
    return true;
}

}  // namespace game
