#include "game/npc/npc_types.h"

#include "game/npc/ai.h"

namespace game {

void registerNPCTypes() { registerAITypes(); }

}  // namespace game
