/*
 * Collects an object's direct children into an ordered list of handles and looks entries up by
 * index or by transform.
 */
#include "game/scenery/waypoint_group.h"

#include "engine/data/reflect.h"

namespace game {

void WaypointGroup::onCreate() {
    wayPoints.clear();
    for (engine::Transform* child : transform().children()) wayPoints.emplace_back(child);
}

engine::Transform* WaypointGroup::At(int index) const {
    if (index < 0 || index >= int(wayPoints.size())) return nullptr;
    return wayPoints[size_t(index)].get();
}

int WaypointGroup::IndexOf(const engine::Transform* waypoint) const {
    // Null is turned away first, because an entry whose object is gone also yields null and would
    // count as a match.
    if (!waypoint) return -1;
    for (size_t i = 0; i < wayPoints.size(); ++i)
        if (wayPoints[i].get() == waypoint) return int(i);
    return -1;
}

void registerWaypointGroupTypes() {
    engine::TypeRegistry::instance().add<WaypointGroup>("WaypointGroup").state("wayPoints", &WaypointGroup::wayPoints);
}

}  // namespace game
