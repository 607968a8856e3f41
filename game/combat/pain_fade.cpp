/*
 * Shows a colour at once and then lowers its opacity to zero frame by frame, keeping color and
 * alpha up to date even when the object has no Image to draw them.
 */
#include "game/combat/pain_fade.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace game {

void PainFade::FadeIn(const engine::Color& c, const std::shared_ptr<engine::Texture>& texture, float fadeTime) {
    color = c;
    alpha = engine::math::clamp01(c.a);
    if (texture)
        if (auto* img = component<engine::Image>(); img && !img->sprite) {
            auto s = std::make_shared<engine::Sprite>();
            s->texture = texture;
            img->sprite = s;
        }
    apply();
    // Without this, the fade of an earlier hit would go on writing alpha alongside the new one.
    if (routine_) stopRoutine(routine_);
    routine_ = startRoutine(FadeCo(fadeTime));
}

engine::Routine PainFade::FadeCo(float fadeTime) {
    const float start = alpha;
    // From a start of 0.8 over 2 seconds, alpha is 0.6 at t = 0.5. A fadeTime of 0 skips the loop,
    // and with it the division.
    for (float t = 0; t < fadeTime; t += world().clock().deltaTime) {
        alpha = start * (1 - t / fadeTime);
        apply();
        co_await engine::nextFrame();
    }
    alpha = 0;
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
        .state("color", &PainFade::color)
        .state("alpha", &PainFade::alpha);
}

}  // namespace game
