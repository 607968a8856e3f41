#pragma once
// Registers the combat framework's, the camera's and the NPC data model's component types.
namespace game {
void registerCombatTypes();
}
