#include "game/frontend/frontend_types.h"

#include "game/app/popup_handler.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/settings.h"

namespace game {

void registerFrontendTypes() {
    registerPopupTypes();
    registerSettingsTypes();
    registerMainMenuTypes();
}

}  // namespace game
