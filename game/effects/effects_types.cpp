/*
 * Gathers the four effect registrations into one call, which adds their component types to the
 * type registry.
 */
#include "game/effects/effects_types.h"

#include "game/effects/arrow_object.h"
#include "game/effects/fade_out_decals.h"
#include "game/effects/orv_object_pool.h"
#include "game/effects/weapon_effects.h"

namespace game {

void registerEffectsTypes() {
    registerWeaponEffectsTypes();
    registerObjectPoolTypes();
    registerFadeOutDecalsTypes();
    registerArrowObjectTypes();
}

}  // namespace game
