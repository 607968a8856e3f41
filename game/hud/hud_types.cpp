/*
 * Gathers the registration of the HUD's component types into one call, which has to run before
 * anything looks those types up by name in the registry.
 */
#include "game/hud/hud_types.h"

#include "game/hud/crosshair.h"
#include "game/hud/fps_display.h"
#include "game/hud/game_ui.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/hud/pause_keys.h"
#include "game/hud/pause_screen.h"

namespace game {

void registerHudTypes() {
    registerPauseScreenTypes();
    registerLevelClearScreenTypes();
    registerLevelFailScreenTypes();
    registerFPSDisplayTypes();
    registerPauseKeysTypes();
    registerGameUITypes();
    registerCrosshairTypes();
}

}  // namespace game
