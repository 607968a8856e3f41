/*
 * Hands the scene's clip to the audio manager on start; without a manager or a clip the music is
 * left alone.
 */
#include "game/services/scene_music.h"

#include "engine/data/reflect.h"
#include "game/services/audio_manager.h"

namespace game {

void SceneMusic::onStart() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMusic(clip);
}

void registerSceneMusicTypes() {
    engine::TypeRegistry::instance().add<SceneMusic>("SceneMusic").field("clip", &SceneMusic::clip);
}

}  // namespace game
