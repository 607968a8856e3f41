#pragma once
// WaypointGroup: a route of waypoints, the object's own children in child order. NPC patrols
// walk it back and forth; scenery followers loop through it.
//
// The list is filled when the group is created, so an NPC placed in the same scene finds the
// whole route when it is enabled, before any first frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace game {

class WaypointGroup : public engine::Component {
public:
    std::vector<engine::Handle<engine::Transform>> wayPoints;  // run time: the children, in order

    // The waypoint at a 0-based index, or null (out of range, or its object is gone).
    engine::Transform* At(int index) const;
    // The 0-based index of the first entry that is `waypoint`, or -1.
    int IndexOf(const engine::Transform* waypoint) const;

protected:
    void onCreate() override;
};

void registerWaypointGroupTypes();

}  // namespace game
