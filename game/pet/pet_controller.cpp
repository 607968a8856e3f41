/*
 * Passes move and stop orders to the AI on the same object, which does the travelling. A move
 * waits out its delay in a routine; a stop takes effect through the AI's next decision.
 */
#include "game/pet/pet_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/data/reflect.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/npc/ai.h"

namespace game {

void PetController::onCreate() {
    petAI = component<AI>();
    petNavAgent = component<engine::NavMeshAgent>();
}

void PetController::GoToPosition(const engine::Vec3& position, float delay, bool run) {
    startRoutine(GoToPositionCo(position, delay, run));
}

// The position is taken by value because the routine outlives the call that started it.
engine::Routine PetController::GoToPositionCo(engine::Vec3 position, float delay, bool run) {
    co_await engine::waitSeconds(delay);
    // Looked up after the wait, as the AI may be gone by then.
    if (AI* ai = petAI.get()) ai->GoToPosition(position, run);
}

void PetController::StopMovement() {
    AI* ai = petAI.get();
    if (!ai) return;
    // With home at its own position, the distance is below pickNextDestDist and StandWatch halts
    // it.
    ai->GoToPosition(transform().position(), false);
    engine::AudioSource* voice = ai->vocalFx.get();
    if (voice && barkSound) {
        voice->pitch = engine::Random::range(0.94f, 1.06f);
        voice->playOneShot(barkSound, 1);
    }
}

void registerPetControllerTypes() {
    using P = PetController;
    engine::TypeRegistry::instance()
        .add<PetController>("PetController")
        .state("petAI", &P::petAI)
        .state("petNavAgent", &P::petNavAgent)
        .field("barkSound", &P::barkSound)
        .method("StopMovement", &P::StopMovement);
}

}  // namespace game
