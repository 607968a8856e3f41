/*
 * Lets an apple drop at its first hit, using the body's gravity flag as the record of that hit
 * instead of a field of its own.
 */
#include "game/props/apple_fall.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/physics/rigidbody.h"
#include "game/props/prop_receivers.h"

namespace game {

void AppleFall::ApplyDamage(float) {
    engine::Rigidbody* rb = component<engine::Rigidbody>();
    if (!rb || rb->useGravity()) return;
    if (auto* src = component<engine::AudioSource>()) props::playWithRandomPitch(*src, 0.75f);
    // A kinematic body does not respond to gravity, so this must be cleared for the fall.
    rb->setIsKinematic(false);
    rb->setUseGravity(true);
    rb->wakeUp();
}

void registerAppleFallTypes() {
    engine::TypeRegistry::instance().add<AppleFall>("AppleFall").method("ApplyDamage", &AppleFall::ApplyDamage);
}

}  // namespace game
