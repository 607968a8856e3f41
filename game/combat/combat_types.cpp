/*
 * Gathers the registration of the combat component types behind one call that does its work only
 * once. A component type added to this folder needs its header included here and its register
 * function added to the list, or this call will not make it known to the type registry.
 * CameraControl is not in the list, although the damage code finds the player through it; it has
 * its own entry point, registerCameraTypes.
 */
#include "game/combat/combat_types.h"

#include "game/combat/apple_fall.h"
#include "game/combat/arrow_object.h"
#include "game/combat/breakable_object.h"
#include "game/combat/character_damage.h"
#include "game/combat/fade_out_decals.h"
#include "game/combat/fps_player.h"
#include "game/combat/fps_rigidbody_walker.h"
#include "game/combat/gun_sway.h"
#include "game/combat/input_control.h"
#include "game/combat/ironsights.h"
#include "game/combat/joystick.h"
#include "game/combat/lean_collider_damage.h"
#include "game/combat/location_damage.h"
#include "game/combat/mine_explosion.h"
#include "game/combat/npc_attack.h"
#include "game/combat/npc_registry.h"
#include "game/combat/orv_object_pool.h"
#include "game/combat/pain_fade.h"
#include "game/combat/player_footsteps.h"
#include "game/combat/player_weapons.h"
#include "game/combat/remove_body.h"
#include "game/combat/smooth_mouse_look.h"
#include "game/combat/visible_body.h"
#include "game/combat/weapon_behavior.h"
#include "game/combat/weapon_effects.h"

namespace game {

void registerCombatTypes() {
    static bool done = false;
    if (done) return;
    // Set before the list runs, so a nested call made from one of these functions would return at
    // once instead of starting the list again.
    done = true;
    registerFPSPlayerTypes();
    registerWeaponBehaviorTypes();
    registerPlayerWeaponsTypes();
    registerWalkerTypes();
    registerPlayerFootstepsTypes();
    registerInputControlTypes();
    registerJoystickTypes();
    registerSmoothMouseLookTypes();
    registerIronsightsTypes();
    registerGunSwayTypes();
    registerVisibleBodyTypes();
    registerCharacterDamageTypes();
    registerLocationDamageTypes();
    registerBreakableObjectTypes();
    registerMineExplosionTypes();
    registerAppleFallTypes();
    registerWeaponEffectsTypes();
    registerObjectPoolTypes();
    registerFadeOutDecalsTypes();
    registerArrowObjectTypes();
    registerRemoveBodyTypes();
    registerLeanColliderDamageTypes();
    registerNPCRegistryTypes();
    registerNPCAttackTypes();
    registerPainFadeTypes();
}

}  // namespace game
