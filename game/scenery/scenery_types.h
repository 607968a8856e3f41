#pragma once
namespace game {
// Registers the scenery's component types (waypoint routes and their followers, dead-body animation).
void registerSceneryTypes();
}
