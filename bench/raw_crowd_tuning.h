#pragma once
// The engine's crowd tuning (engine/nav/crowd_tuning.h) applied to a raw Detour crowd, for the
// benchmarks that run one beside the engine's: the same avoidance presets, and each agent steered
// as the engine would steer it now (standing, or moving in the open or in a crowd).
#include <DetourCrowd.h>

#include "engine/nav/crowd_tuning.h"

namespace td_bench {

inline void setAvoidancePresets(dtCrowd& crowd) {
    for (int i = 0; i < engine::crowd::kAvoidancePresets; ++i) {
        dtObstacleAvoidanceParams oa = *crowd.getObstacleAvoidanceParams(0);
        oa.velBias = engine::crowd::kAvoidance[i].velocityBias;
        oa.adaptiveDivs = engine::crowd::kAvoidance[i].divisions;
        oa.adaptiveRings = engine::crowd::kAvoidance[i].rings;
        oa.adaptiveDepth = engine::crowd::kAvoidance[i].depth;
        crowd.setObstacleAvoidanceParams(i, &oa);
    }
}

inline void steer(dtCrowdAgentParams& p, bool standing, bool crowded) {
    const engine::crowd::AgentSteering s = engine::crowd::agentSteering(p.radius, standing, crowded);
    p.collisionQueryRange = s.collisionQueryRange;
    p.pathOptimizationRange = s.pathOptimizationRange;
    p.separationWeight = s.separationWeight;
    p.updateFlags = s.updateFlags;
    p.obstacleAvoidanceType = s.avoidance;
}

// Steers agent `i` of the raw crowd at `maxSpeed` as the engine would, by its own neighbours at
// the last update; outside the timing (a change is the engine's work, not Detour's).
inline void follow(dtCrowd& crowd, int i, float maxSpeed, bool standing) {
    const dtCrowdAgent* ag = crowd.getAgent(i);
    dtCrowdAgentParams p = ag->params;
    p.maxSpeed = maxSpeed;
    steer(p, standing, ag->nneis >= engine::crowd::kCrowdedNeighbours);
    if (p.maxSpeed != ag->params.maxSpeed || p.updateFlags != ag->params.updateFlags ||
        p.obstacleAvoidanceType != ag->params.obstacleAvoidanceType || p.collisionQueryRange != ag->params.collisionQueryRange)
        crowd.updateAgentParameters(i, &p);
}

}  // namespace td_bench
