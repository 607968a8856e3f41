#include "game/game_types.h"

#include "game/app/prefs.h"
#include "game/combat/combat_types.h"
#include "game/explosives/camera_shake.h"
#include "game/explosives/explosives_types.h"
#include "game/shop/weapons_info.h"

namespace game {

// Each subsystem adds its own registration call here.
void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerPrefsTypes();
    registerWeaponsInfoLoader();
    registerCameraShakeTypes();
    registerExplosivesTypes();
    registerCombatTypes();
}

}  // namespace game
