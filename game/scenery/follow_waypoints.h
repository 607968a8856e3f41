#pragma once
// FollowWaypoints: moves its object for ever round a closed loop of waypoints (a car or a
// townsman on his round of the streets). It starts at a random waypoint facing the next, moves
// at a constant speed straight towards the waypoint ahead and turns its facing after that
// direction at a limited rate, so at a sharp corner it turns while already heading on. Being
// frame-timed it halts while the game is paused.
//
// A waypoint counts as reached within distanceThreshold. When no waypoint of the loop lies
// farther than that from the object (a loop of one point, or of points all close together),
// there is nowhere to go: the object stands still rather than hunting round the loop for ever.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Transform;
}

namespace game {

class WaypointGroup;

class FollowWaypoints : public engine::Component {
public:
    engine::Handle<WaypointGroup> waypointGroup;  // the loop, walked in list order and wrapped
    float speed = 1;                 // world units per second
    float rotationSpeed = 0.5f;      // radians per second
    float distanceThreshold = 0.1f;  // a waypoint within this distance is reached

    int PathIndex() const { return pathIndex; }

protected:
    void onStart() override;

private:
    friend void registerFollowWaypointsTypes();
    engine::Routine FollowCo();
    engine::Transform* Waypoint(int index) const;
    int Count() const;
    // From pathIndex on, the first waypoint farther than distanceThreshold (pathIndex moves
    // on to it); null, with pathIndex where it was, when every waypoint is within reach.
    engine::Transform* NextTarget();

    int pathIndex = 0;  // the waypoint being approached
    bool warnedStill_ = false;
};

void registerFollowWaypointsTypes();

}  // namespace game
