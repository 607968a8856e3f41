#include "game/scenery/scenery_types.h"

#include "game/scenery/waypoint_group.h"

namespace game {

void registerSceneryTypes() { registerWaypointGroupTypes(); }

}  // namespace game
