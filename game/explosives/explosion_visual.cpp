/*
 * Dims a flash light by age and schedules the removal of its own object on start.
 */
#include "game/explosives/explosion_visual.h"

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/render/light.h"

namespace game {

void ExplosionVisual::onStart() {
    // The starting brightness is kept because each tick scales from it; scaling the current value
    // would compound the fade.
    if (engine::Light* l = flash.get()) flashIntensity_ = l->intensity;
    world().destroy(gameObject(), lifetime);
}

void ExplosionVisual::onTick() {
    age_ += world().clock().deltaTime;
    if (engine::Light* l = flash.get()) {
        // At age 0.2 with a fade time of 0.8, three quarters remain. A fade time of zero or less
        // is dark at once.
        const float left = lightFadeTime > 0 ? 1.f - age_ / lightFadeTime : 0.f;
        l->intensity = flashIntensity_ * (left > 0 ? left : 0.f);
    }
}

void registerExplosionVisualTypes() {
    engine::TypeRegistry::instance()
        .add<ExplosionVisual>("ExplosionVisual")
        .field("lifetime", &ExplosionVisual::lifetime)
        .field("flash", &ExplosionVisual::flash)
        .field("lightFadeTime", &ExplosionVisual::lightFadeTime);
}

}  // namespace game
