/*
 * Filters collider entries by tag, reports the trigger through a class-wide event and then
 * switches its object off.
 */
#include "game/mission/spawn_trigger.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"

namespace game {

engine::Event<SpawnTrigger*> SpawnTrigger::Triggered;

void SpawnTrigger::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // The event goes out before the object is switched off.
    Triggered.raise(this);
    gameObject().setActive(false);
}

void registerSpawnTriggerTypes() { engine::TypeRegistry::instance().add<SpawnTrigger>("SpawnTrigger"); }

}  // namespace game
