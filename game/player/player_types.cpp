#include "game/player/player_types.h"

#include "game/effects/arrow_object.h"
#include "game/effects/fade_out_decals.h"
#include "game/effects/orv_object_pool.h"
#include "game/effects/weapon_effects.h"
#include "game/explosives/mine_explosion.h"
#include "game/npc/character_damage.h"
#include "game/npc/location_damage.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/npc/remove_body.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/gun_sway.h"
#include "game/player/input_control.h"
#include "game/player/ironsights.h"
#include "game/player/joystick.h"
#include "game/player/lean_collider_damage.h"
#include "game/player/pain_fade.h"
#include "game/player/player_footsteps.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/visible_body.h"
#include "game/props/apple_fall.h"
#include "game/props/breakable_object.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

void registerCombatTypes() {
    static bool done = false;
    if (done) return;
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
