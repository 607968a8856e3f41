#pragma once
// SpawnTrigger: a trigger volume along a mission's routes. The first time the player's collider
// (tagged "Player") enters it, it raises the class-level Triggered with itself and switches its
// own object off, so each trigger starts at most one enemy wave per mission. Other colliders
// neither raise it nor use it up. A trigger entered while nobody listens is used up all the same.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class SpawnTrigger : public engine::Component {
public:
    using TriggerDelegate = void(SpawnTrigger*);
    // Shared by every trigger: the mission manager listens to all of them at once.
    static engine::Event<SpawnTrigger*> Triggered;

    void onTriggerEnter(engine::Collider& other) override;
};

void registerSpawnTriggerTypes();

}  // namespace game
