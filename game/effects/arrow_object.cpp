/*
 * Detaches arrows from what they are stuck in and turns them into loose, solid bodies under
 * gravity, one at a time or for a whole hierarchy.
 */
#include "game/effects/arrow_object.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

void ArrowObject::Release() {
    transform().setParent(nullptr, true);
    if (auto* rb = component<engine::Rigidbody>()) {
        rb->setIsKinematic(false);
        rb->setUseGravity(true);
        rb->wakeUp();
    }
    for (engine::Collider* c : gameObject().components<engine::Collider>()) c->setIsTrigger(false);
    gameObject().setTag("Usable");
    falling = true;
}

void ArrowObject::ReleaseArrows(engine::GameObject& root) {
    // An arrow component on root itself is skipped; only those on objects below it are released.
    for (ArrowObject* a : root.componentsInChildren<ArrowObject>(true))
        if (&a->gameObject() != &root) a->Release();
}

void registerArrowObjectTypes() {
    engine::TypeRegistry::instance().add<ArrowObject>("ArrowObject").state("falling", &ArrowObject::falling);
}

}  // namespace game
