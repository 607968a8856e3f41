/*
 * Forwards one call to the four services' own registration functions, in a fixed order, and keeps
 * no state itself.
 */
#include "game/services/services_types.h"

#include "game/services/app_store_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/scene_music.h"
#include "game/services/share_manager.h"

namespace game {

void registerServicesTypes() {
    registerAudioManagerTypes();
    registerSceneMusicTypes();
    registerAppStoreManagerTypes();
    registerShareManagerTypes();
}

}  // namespace game
