#pragma once
// NavMeshAgent: moves its object over the world's navigation mesh (NavSystem) towards a
// destination, avoiding other agents. The NavSystem moves the transform after the frame tick
// (World frame order, step 7); the agent keeps to the mesh surface.
//
// An agent is "on the mesh" when it was enabled (or warped) at a point over the mesh; one
// placed off the mesh stays put and refuses destinations until it is warped onto the mesh or a
// mesh is baked under it. Moving the transform from code moves the agent there (onto the
// mesh near it); use warp for a teleport that also drops the path.
//
// Arrival: once the path's remaining distance is within stoppingDistance (at least a few
// centimetres) the agent halts at once; hasPath is then false and remainingDistance is the
// straight distance left to the destination.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/crowd_tuning.h"

namespace engine {

class NavMeshAgent : public Component {
public:
    // Editor-set values; changes take effect on the next frame.
    float speed = 3.5f;             // metres per second at most
    float angularSpeed = 120.f;     // degrees per second the transform turns towards its motion
    float acceleration = 8.f;       // metres per second²
    float stoppingDistance = 0.f;   // arrival radius around the destination
    float radius = 0.5f;            // for avoidance (at most 5 m)
    float height = 2.f;
    bool updateRotation = true;     // turn the transform (yaw) towards the direction of motion

    // Plans a path to the point of the mesh nearest `target` (within 2 m across, 4 m up or down).
    // False when the agent is off the mesh or the target is nowhere near the mesh.
    bool setDestination(const Vec3& target);
    const Vec3& destination() const { return destination_; }
    // Stopped: halts at once and keeps the path; resuming goes on towards the destination.
    bool isStopped() const { return stopped_; }
    void setIsStopped(bool on);
    bool hasPath() const;
    bool pathPending() const;
    // Distance along the path to the destination; 0 without a destination.
    float remainingDistance() const;
    Vec3 velocity() const;
    bool isOnNavMesh() const;
    // Moves the agent to the mesh point nearest `position` and drops its path. False when
    // there is no mesh near it (the agent is then off the mesh).
    bool warp(const Vec3& position);
    void resetPath();
    // Standing: stopped, arrived, without a destination or at speed 0. A standing agent steers
    // lighter (crowd_tuning.h) from the next frame on, and moves as before once it goes again.
    bool standing() const;
    // The steering the crowd gives it now (zeros while off the mesh).
    crowd::AgentSteering steering() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavSystem;
    int slot_ = -1;  // index in the NavSystem's crowd; -1 while off the mesh
    Vec3 destination_{0.f};
    bool hasDestination_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    Vec3 written_{0.f};  // the position last written to the transform
    float applied_[5] = {-1, -1, -1, -1, -1};  // speed, acceleration, radius, height, stoppingDistance in the crowd
    bool appliedStanding_ = false;             // the steering in the crowd is the standing one
    bool appliedCrowded_ = false;              // and the crowded one
};

}  // namespace engine
