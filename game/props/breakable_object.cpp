/*
 * Counts damage down to a single break, then leaves the object hidden until a timed routine
 * destroys it. The flag `broken` separates the two stages.
 */
#include "game/props/breakable_object.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/render/particle_emitter.h"
#include "game/effects/arrow_object.h"
#include "game/effects/fade_out_decals.h"
#include "game/props/prop_receivers.h"

namespace game {

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // Hits can still arrive during the clean-up delay; they lower hitPoints further but must not
    // start a second break.
    if (hitPoints > 0 || broken) return;
    if (engine::ParticleEmitter* p = breakParticles.get()) {
        // The emitter's own start count is used when positive, else 40 particles.
        p->emit(p->emitOnStart > 0 ? p->emitOnStart : 40);
    }
    if (auto* src = component<engine::AudioSource>()) props::playWithRandomPitch(*src, 0.95f);
    props::hideAndDisableCollision(gameObject());
    broken = true;
    startRoutine(CleanupCo());
}

engine::Routine BreakableObject::CleanupCo() {
    co_await engine::waitSeconds(cleanupDelay);
    // Both rescues must come before the destroy, while the object still exists to be searched.
    FadeOutDecals::RescueDecals(gameObject());
    ArrowObject::ReleaseArrows(gameObject());
    world().destroy(gameObject());
}

void registerBreakableObjectTypes() {
    using B = BreakableObject;
    engine::TypeRegistry::instance()
        .add<BreakableObject>("BreakableObject")
        .field("hitPoints", &B::hitPoints)
        .field("breakParticles", &B::breakParticles)
        .state("broken", &B::broken)
        .field("cleanupDelay", &B::cleanupDelay)
        .method("ApplyDamage", &B::ApplyDamage);
}

}  // namespace game
