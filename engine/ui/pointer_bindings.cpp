/*
 * When the component is disabled, asks the event system, if one exists, to cancel presses on this
 * object.
 */
#include "engine/ui/pointer_bindings.h"

#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace engine {

void PointerBindings::onDisable() {
    if (EventSystem* es = world().findSystem<EventSystem>()) es->cancelPresses(gameObject());
}

}  // namespace engine
