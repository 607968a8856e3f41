#include "game/services/services_types.h"

#include "game/services/audio_manager.h"
#include "game/services/scene_music.h"

namespace game {

void registerServicesTypes() {
    registerAudioManagerTypes();
    registerSceneMusicTypes();
}

}  // namespace game
