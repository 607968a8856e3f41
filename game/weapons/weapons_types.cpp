/*
 * Passes one call on to the weapon and inventory registrations, weapon types first.
 */
#include "game/weapons/weapons_types.h"

#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

void registerWeaponsTypes() {
    registerWeaponBehaviorTypes();
    registerPlayerWeaponsTypes();
}

}  // namespace game
