/*
 * Puts the registration of both prop types behind one call.
 */
#include "game/props/props_types.h"

#include "game/props/apple_fall.h"
#include "game/props/breakable_object.h"

namespace game {

void registerPropsTypes() {
    registerBreakableObjectTypes();
    registerAppleFallTypes();
}

}  // namespace game
