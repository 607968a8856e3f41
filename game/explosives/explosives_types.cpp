/*
 * Runs the five register functions of the explosives' components in one call, so a caller needs
 * only this single entry point.
 */
#include "game/explosives/explosives_types.h"

#include "game/explosives/bomb.h"
#include "game/explosives/camera_shake.h"
#include "game/explosives/explosion_visual.h"
#include "game/explosives/explosive_object.h"
#include "game/explosives/mine_explosion.h"

namespace game {

void registerExplosivesTypes() {
    registerExplosiveObjectTypes();
    registerBombTypes();
    registerExplosionVisualTypes();
    registerCameraShakeTypes();
    registerMineExplosionTypes();
}

}  // namespace game
