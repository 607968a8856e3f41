/*
 * Calls the register functions of the route buttons, the settings and the main menu in turn.
 */
#include "game/frontend/frontend_types.h"

#include "game/frontend/main_menu.h"
#include "game/frontend/route_buttons.h"
#include "game/frontend/settings.h"

namespace game {

void registerFrontendTypes() {
    registerRouteButtonsTypes();
    registerSettingsTypes();
    registerMainMenuTypes();
}

}  // namespace game
