/*
 * Registers the scenery components in one call: waypoint groups, the dead-body animation handler
 * and the waypoint followers.
 */
#include "game/scenery/scenery_types.h"

#include "game/scenery/dead_body_anim_handler.h"
#include "game/scenery/follow_waypoints.h"
#include "game/scenery/waypoint_group.h"

namespace game {

void registerSceneryTypes() {
    registerWaypointGroupTypes();
    registerDeadBodyAnimHandlerTypes();
    registerFollowWaypointsTypes();
}

}  // namespace game
