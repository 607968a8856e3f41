#pragma once
// NPCRegistry: the scene's list of NPCs (on the object "NPC Manager"). This holds the list and
// its registration calls; target choice and move orders arrive with the NPC behaviour.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class AI;

class NPCRegistry : public engine::Component {
public:
    std::vector<engine::Handle<AI>> Npcs;
    engine::Event<AI*> NPCRegistered;

    void RegisterNPC(AI* npcAI);
    void UnregisterNPC(AI* npcAI);
    // The player's move order to friendly followers (see the NPC travel behaviour). Until that
    // exists it only records the point.
    void MoveFolowingNpcs(const engine::Vec3& position);
    engine::Vec3 lastMoveOrder{0.f};
    int moveOrders = 0;

    // The registry on "NPC Manager" of the running world, or null.
    static NPCRegistry* Find();
};

void registerNPCRegistryTypes();

}  // namespace game
