/*
 * One call runs the registration functions of the separate NPC modules in a fixed order, so that
 * start-up code need not name each of them.
 */
#include "game/npc/npc_types.h"

#include "game/npc/ai.h"
#include "game/npc/body_joint.h"
#include "game/npc/character_damage.h"
#include "game/npc/location_damage.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/npc/remove_body.h"

namespace game {

void registerNPCTypes() {
    registerAITypes();
    registerBodyJointTypes();
    registerCharacterDamageTypes();
    registerLocationDamageTypes();
    registerRemoveBodyTypes();
    registerNPCRegistryTypes();
    registerNPCAttackTypes();
}

}  // namespace game
