/*
 * Makes one registration call cover both pet components, the manager first and then the
 * controller.
 */
#include "game/pet/pet_types.h"

#include "game/pet/pet_controller.h"
#include "game/pet/pet_manager.h"

namespace game {

void registerPetTypes() {
    registerPetManagerTypes();
    registerPetControllerTypes();
}

}  // namespace game
