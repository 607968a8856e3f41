#pragma once
// Registers the mission flow's component types (LevelManager, SpawnTrigger).
namespace game {
void registerMissionTypes();
}
