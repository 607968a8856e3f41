#pragma once
// The crowd's tuning: the navigation layer's limits and the steering every agent gets. The
// engine's crowd (nav_system.cpp) takes them from here, and so do the benchmarks that run a raw
// Detour crowd beside it, so that both steer the same agents alike. Detour's types stay out.
#include <cstdint>

namespace engine::crowd {

// Agents in the crowd at once: one more stays off the mesh (with a warning) until a place frees.
inline constexpr int kMaxAgents = 512;
// Metres: an agent's radius is clamped to [0.05, kMaxAgentRadius].
inline constexpr float kMaxAgentRadius = 5.f;
// Polygons a path may cross: calculatePath finds no path that needs more.
inline constexpr int kMaxPath = 256;
// Search nodes of the mesh queries.
inline constexpr int kQueryNodes = 2048;
// Metres: an agent within its stopping distance of its destination, and at least this near,
// has arrived.
inline constexpr float kArriveDistance = 0.05f;

// How an agent of a given radius steers, beyond its size, speed and acceleration. A moving agent
// anticipates turns, optimises its path, avoids the others and keeps apart from them; in a crowd
// (kCrowdedNeighbours or more neighbours at the last update) it avoids them with the lighter
// sampling, whose cost does not climb with the crowd as fast. A standing one (stopped, arrived,
// without a destination or at speed 0: a soldier standing to shoot or watching) has no desired
// velocity, so avoidance and separation would only make it dodge: it keeps only the push-apart
// of touching agents, which needs its nearest neighbours alone.
struct AgentSteering {
    float collisionQueryRange = 0;    // metres around it it looks for neighbours and walls
    float pathOptimizationRange = 0;  // metres ahead it straightens its path: 30 radii
    float separationWeight = 2;
    uint8_t updateFlags = 0;          // Detour's update flags
    uint8_t avoidance = 0;            // the kAvoidance preset it samples with
    friend bool operator==(const AgentSteering&, const AgentSteering&) = default;
};
// Neighbour and wall query around a moving agent, and a standing one, in radii. A moving one's
// query sets how early soldiers make way for each other, and with it how hard a mission is: 8
// radii made the town's third and fourth missions a fifth harder for the bot.
inline constexpr float kMovingQueryRadii = 12.f;
inline constexpr float kStandingQueryRadii = 3.f;
// Neighbours (of Detour's six at most) from which a moving agent is in a crowd.
inline constexpr int kCrowdedNeighbours = 4;
AgentSteering agentSteering(float radius, bool standing = false, bool crowded = false);

// Obstacle avoidance by adaptive sampling: the preset of an agent in the open (22 samples) and
// the lighter one of an agent in a crowd (11 samples).
struct Avoidance {
    float velocityBias = 0.5f;
    uint8_t divisions = 5;
    uint8_t rings = 2;
    uint8_t depth = 2;
};
inline constexpr Avoidance kAvoidance[] = {{0.5f, 5, 2, 2}, {0.5f, 5, 2, 1}};
inline constexpr int kAvoidancePresets = 2;

}  // namespace engine::crowd
