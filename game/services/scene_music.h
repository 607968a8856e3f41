#pragma once
// SceneMusic: the background music a scene wants (the menu loop in the menu and the shop, the
// mission loop in the mission). On its first frame it hands `clip` to the audio manager, which
// keeps the music going when it is the clip already playing, so the menu loop does not restart
// between the menu and the shop. A scene without one keeps whatever plays.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace game {

class SceneMusic : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> clip;

protected:
    void onStart() override;
};

void registerSceneMusicTypes();

}  // namespace game
