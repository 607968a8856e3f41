/*
 * Fades the colour of a UI image in and out with one coroutine per flash. FadeIn sets the colour
 * and the peak, then replaces the running coroutine; FadeCo moves alpha frame by frame, and apply
 * copies it to the image.
 */
#include "game/player/pain_fade.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace game {

void PainFade::FadeIn(const engine::Color& c, const std::shared_ptr<engine::Texture>& texture, float fadeTime) {
    color = c;
    // A smaller hit during a flash keeps the stronger flash going.
    peakAlpha = std::max(engine::math::clamp01(c.a), alpha);
    // Only an image without a sprite takes the texture; an existing sprite is left alone.
    if (texture)
        if (auto* img = component<engine::Image>(); img && !img->sprite) {
            auto s = std::make_shared<engine::Sprite>();
            s->texture = texture;
            img->sprite = s;
        }
    apply();
    // Two coroutines running together would both write alpha.
    if (routine_) stopRoutine(routine_);
    routine_ = startRoutine(FadeCo(alpha, fadeTime));
}

// A fadeTime of zero skips the first loop, and with it the division, and starts at the peak.
engine::Routine PainFade::FadeCo(float from, float fadeTime) {
    // In: from the opacity at the hit up to the flash's strength.
    for (float t = 0; t < fadeTime; t += world().clock().deltaTime) {
        alpha = engine::math::lerp(from, peakAlpha, t / fadeTime);
        apply();
        co_await engine::nextFrame();
    }
    // Out: back to clear.
    for (float t = 0; t < fadeOutTime; t += world().clock().deltaTime) {
        alpha = peakAlpha * (1 - t / fadeOutTime);
        apply();
        co_await engine::nextFrame();
    }
    // The loop ends before its formula reaches zero, so clear is set outright.
    alpha = 0;
    peakAlpha = 0;
    apply();
    routine_ = {};
}

void PainFade::apply() {
    if (auto* img = component<engine::Image>()) {
        engine::Color c = color;
        c.a = alpha;
        img->color = c;
    }
}

void registerPainFadeTypes() {
    engine::TypeRegistry::instance()
        .add<PainFade>("PainFade")
        .field("fadeOutTime", &PainFade::fadeOutTime)
        .state("color", &PainFade::color)
        .state("alpha", &PainFade::alpha)
        .state("peakAlpha", &PainFade::peakAlpha);
}

}  // namespace game
