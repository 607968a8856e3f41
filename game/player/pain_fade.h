#pragma once
// PainFade: the red flash over the view when the player is hurt. It drives the UI Image on its
// object (when there is one). A flash fades in from the current opacity to its strength over the
// given time, then fades out over fadeOutTime; a hit during a flash fades in again from where it
// is, never dimmer than the flash it interrupts. `alpha` is the current opacity and `peakAlpha`
// the strength of the flash under way (headless runs read both).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Texture;
}

namespace game {

class PainFade : public engine::Component {
public:
    float fadeOutTime = 1;  // seconds from the peak back to clear

    engine::Color color{1, 0, 0, 0};
    float alpha = 0;
    float peakAlpha = 0;

    // Starts a flash of colour `c` whose opacity rises to c.a (clamped to [0, 1]) over fadeTime.
    void FadeIn(const engine::Color& c, const std::shared_ptr<engine::Texture>& texture, float fadeTime);

private:
    engine::Routine FadeCo(float from, float fadeTime);
    void apply();
    engine::RoutineHandle routine_{};
};

void registerPainFadeTypes();

}  // namespace game
