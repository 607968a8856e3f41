#pragma once
// PainFade: the red flash over the view when the player is hurt. It drives the UI Image on its
// object (when there is one): the flash shows at once at the given colour and fades out over
// the given time. `alpha` is the flash's current opacity (headless runs read it).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Texture;
}

namespace game {

class PainFade : public engine::Component {
public:
    engine::Color color{1, 0, 0, 0};
    float alpha = 0;

    void FadeIn(const engine::Color& c, const std::shared_ptr<engine::Texture>& texture, float fadeTime);

private:
    engine::Routine FadeCo(float fadeTime);
    void apply();
    engine::RoutineHandle routine_{};
};

void registerPainFadeTypes();

}  // namespace game
