/*
 * Forwards to each component's own registration function, spawn triggers first, then level
 * managers.
 */
#include "game/mission/mission_types.h"

#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"

namespace game {

void registerMissionTypes() {
    registerSpawnTriggerTypes();
    registerLevelManagerTypes();
}

}  // namespace game
