/*
 * Registers the application shell's component types by calling each component's own register
 * function in turn, so a new shell component needs its call added here.
 */
#include "game/app/app_types.h"

#include "game/app/level_loader.h"
#include "game/app/level_text.h"
#include "game/app/loading_indicator.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"

namespace game {

void registerAppTypes() {
    registerPrefsTypes();
    registerLevelLoaderTypes();
    registerLoadingScreenManagerTypes();
    registerLoadingIndicatorTypes();
    registerLevelTextTypes();
    registerPopupTypes();
}

}  // namespace game
