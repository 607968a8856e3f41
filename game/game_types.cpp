#include "game/game_types.h"

#include "game/app/app_types.h"
#include "game/explosives/explosives_types.h"
#include "game/frontend/frontend_types.h"
#include "game/hud/hud_types.h"
#include "game/mission/mission_types.h"
#include "game/npc/npc_types.h"
#include "game/pet/pet_types.h"
#include "game/player/camera_types.h"
#include "game/player/player_types.h"
#include "game/replay/state_parts.h"
#include "game/scenery/scenery_types.h"
#include "game/services/services_types.h"
#include "game/shop/shop_types.h"
#include "game/training/training_range.h"

namespace game {

// Each subsystem adds its own registration call here.
void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerAppTypes();
    registerFrontendTypes();
    registerServicesTypes();
    registerHudTypes();
    registerShopTypes();
    registerExplosivesTypes();
    registerCombatTypes();
    registerNPCTypes();
    registerPetTypes();
    registerSceneryTypes();
    registerCameraTypes();
    registerMissionTypes();
    registerTrainingTypes();
    registerStateParts();
}

}  // namespace game
