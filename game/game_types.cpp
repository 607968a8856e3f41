/*
 * Gathers the registration functions of the game's folders behind one call, so start-up need not
 * know them singly; a new folder needs its include and its call added here.
 */
#include "game/game_types.h"

#include "game/app/app_types.h"
#include "game/effects/effects_types.h"
#include "game/explosives/explosives_types.h"
#include "game/frontend/frontend_types.h"
#include "game/hud/hud_types.h"
#include "game/mission/mission_types.h"
#include "game/npc/npc_types.h"
#include "game/pet/pet_types.h"
#include "game/player/player_types.h"
#include "game/props/props_types.h"
#include "game/replay/state_parts.h"
#include "game/rules/input_bindings.h"
#include "game/scenery/scenery_types.h"
#include "game/services/services_types.h"
#include "game/shop/shop_types.h"
#include "game/training/training_range.h"
#include "game/weapons/weapons_types.h"

namespace game {

// Each folder registers its own types, in the order of the folders (docs/architecture.md).
void registerGameTypes() {
    // The flag is set before the work starts, so a repeated or nested call returns at once and
    // nothing is registered twice. It is a plain static bool without a lock, so the calls belong
    // on one thread.
    static bool done = false;
    if (done) return;
    done = true;
    registerInputBindingsLoader();
    registerSceneryTypes();
    registerAppTypes();
    registerServicesTypes();
    registerPlayerTypes();
    registerEffectsTypes();
    registerWeaponsTypes();
    registerPropsTypes();
    registerNPCTypes();
    registerExplosivesTypes();
    registerPetTypes();
    registerHudTypes();
    registerShopTypes();
    registerMissionTypes();
    registerFrontendTypes();
    registerTrainingTypes();
    registerStateParts();
}

}  // namespace game
