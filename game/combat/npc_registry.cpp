/*
 * Keeps the list of registered NPCs, announces each new one through an event and records the
 * latest move order.
 */
#include "game/combat/npc_registry.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/npc/ai.h"

namespace game {

void NPCRegistry::RegisterNPC(AI* npcAI) {
    if (!npcAI) return;
    Npcs.emplace_back(npcAI);
    // Raised after the NPC is in the list, so a listener that reads Npcs finds it there.
    if (!NPCRegistered.empty()) NPCRegistered.raise(npcAI);
}

void NPCRegistry::UnregisterNPC(AI* npcAI) {
    if (!npcAI) return;
    auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const auto& h) { return h.get() == npcAI; });
    // Removes one entry only, so an NPC registered twice must be unregistered twice.
    if (it != Npcs.end()) Npcs.erase(it);
}

void NPCRegistry::MoveFolowingNpcs(const engine::Vec3& position) {
    lastMoveOrder = position;
    // Counts repeats too, so a second order to the same point can still be told apart.
    ++moveOrders;
}

NPCRegistry* NPCRegistry::Find() {
    engine::World* w = engine::World::currentOrNull();
    if (!w) return nullptr;
    engine::GameObject* mgr = w->find("NPC Manager");
    return mgr ? mgr->component<NPCRegistry>() : nullptr;
}

void registerNPCRegistryTypes() {
    engine::TypeRegistry::instance().add<NPCRegistry>("NPCRegistry").state("Npcs", &NPCRegistry::Npcs);
}

}  // namespace game
