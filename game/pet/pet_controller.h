#pragma once
// PetController: on the pet's template, beside its AI and navigation agent. It turns "go
// there" and "stop" into commanded moves of the pet's AI, which walks or runs it there through
// its watch routine (the AI's own decisions are off: the pet is a non-combatant with no route).
// A stop halts the pet where it stands and gives a bark, so the player hears where it waits.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class NavMeshAgent;
}

namespace game {

class AI;

class PetController : public engine::Component {
public:
    engine::Handle<AI> petAI;                    // run time: the pet's own AI, taken at creation
    engine::Handle<engine::NavMeshAgent> petNavAgent;  // run time: its own agent
    std::shared_ptr<engine::AudioClip> barkSound;      // played when it stops; optional

    // After `delay` seconds of game time, sends the pet to `position` (running when `run`).
    void GoToPosition(const engine::Vec3& position, float delay, bool run);
    engine::Routine GoToPositionCo(engine::Vec3 position, float delay, bool run);
    // Halts the pet where it is.
    void StopMovement();

protected:
    void onCreate() override;
};

void registerPetControllerTypes();

}  // namespace game
