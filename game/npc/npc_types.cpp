/*
 * Registers the AI and body joint types in one call.
 */
#include "game/npc/npc_types.h"

#include "game/npc/ai.h"
#include "game/npc/body_joint.h"

namespace game {

void registerNPCTypes() {
    registerAITypes();
    registerBodyJointTypes();
}

}  // namespace game
