#pragma once
namespace game {
// Registers the scenery's component types (waypoint routes, dead-body animation).
void registerSceneryTypes();
}
