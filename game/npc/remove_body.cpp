/*
 * Waits, then sinks a body into the ground and destroys its object. Both StartRemoval and onEnable
 * end in the same RemoveCo routine, which reads its times from the component's fields.
 */
#include "game/npc/remove_body.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

// The stay time is stored first because RemoveCo reads it as it starts. An enabled component gets
// no new onEnable, so its running timer is replaced by hand.
void RemoveBody::StartRemoval(float stayTime) {
    bodyStayTime = stayTime;
    if (enabled()) {
        stopAllRoutines();
        startRoutine(RemoveCo());
    } else {
        setEnabled(true);  // onEnable starts the timer
    }
}

void RemoveBody::onEnable() { startRoutine(RemoveCo()); }

engine::Routine RemoveBody::RemoveCo() {
    co_await engine::waitSeconds(bodyStayTime);
    // Sink out of sight: the body stops simulating and slides into the ground.
    for (engine::Rigidbody* rb : gameObject().componentsInChildren<engine::Rigidbody>(true)) rb->setIsKinematic(true);
    for (engine::Collider* c : gameObject().componentsInChildren<engine::Collider>(true)) c->setEnabled(false);
    float sunk = 0;
    // A sinkTime of zero skips the loop, and with it the division; the body is destroyed at once.
    while (sunk < sinkDepth && sinkTime > 0) {
        // A depth of 1 over 2 s moves a 0.02 s frame by 0.01.
        float step = sinkDepth * world().clock().deltaTime / sinkTime;
        sunk += step;
        transform().translate({0, -step, 0}, engine::Space::World);
        co_await engine::nextFrame();
    }
    world().destroy(gameObject());
}

void registerRemoveBodyTypes() {
    using R = RemoveBody;
    engine::TypeRegistry::instance()
        .add<RemoveBody>("RemoveBody")
        .field("bodyStayTime", &R::bodyStayTime)
        .field("sinkTime", &R::sinkTime)
        .field("sinkDepth", &R::sinkDepth)
        .property("enabled", &engine::Component::enabled, &engine::Component::setEnabled);
}

}  // namespace game
