/*
 * Calls the registration function of each player component in turn, so that one call puts them all
 * into the type registry.
 */
#include "game/player/player_types.h"

#include "game/player/camera_control.h"
#include "game/player/controls.h"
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

namespace game {

// A new player component needs its header included above and its call added here; without the
// call, the fields and methods it declares for the registry are not added by this function.
void registerPlayerTypes() {
    registerFPSPlayerTypes();
    registerWalkerTypes();
    registerPlayerFootstepsTypes();
    registerInputControlTypes();
    registerJoystickTypes();
    registerControlsTypes();
    registerSmoothMouseLookTypes();
    registerIronsightsTypes();
    registerGunSwayTypes();
    registerVisibleBodyTypes();
    registerLeanColliderDamageTypes();
    registerPainFadeTypes();
    registerCameraControlTypes();
}

}  // namespace game
