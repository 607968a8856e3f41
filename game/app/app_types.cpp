#include "game/app/app_types.h"

#include "game/app/level_loader.h"
#include "game/app/level_text.h"
#include "game/app/loading_indicator.h"
#include "game/app/loading_screen_manager.h"

namespace game {

void registerAppTypes() {
    registerLevelLoaderTypes();
    registerLoadingScreenManagerTypes();
    registerLoadingIndicatorTypes();
    registerLevelTextTypes();
}

}  // namespace game
