/*
 * Keeps the list of NPCs and answers two requests over it: pick a target, and send followers to a
 * place. FindClosestTarget returns nothing; it writes its choice into the asking AI's fields,
 * which NPCAttack later aims by. Its distances are kept in members that each call overwrites, so
 * they describe only the latest choice. The player's handles are taken on start and looked up
 * again while the player's transform is missing.
 */
#include "game/npc/npc_registry.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "game/npc/ai.h"
#include "game/player/find_player.h"
#include "game/player/fps_rigidbody_walker.h"

namespace game {

using engine::Vec3;

void NPCRegistry::onStart() { TakePlayer(); }

void NPCRegistry::TakePlayer() {
    PlayerLookup p = findPlayer();
    playerObj = p.player;
    playerTransform = p.player ? &p.player->transform() : nullptr;
    FPSWalker = p.walker();
}

void NPCRegistry::RegisterNPC(AI* npcAI) {
    if (!npcAI) return;
    Npcs.emplace_back(npcAI);
    // Raised after the entry is added, so a listener already finds the NPC in the list.
    if (!NPCRegistered.empty()) NPCRegistered.raise(npcAI);
}

void NPCRegistry::UnregisterNPC(AI* npcAI) {
    if (!npcAI) return;
    // Removes only the first match, so an NPC listed twice stays listed once. The order of the
    // rest is kept.
    auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const auto& h) { return h.get() == npcAI; });
    if (it != Npcs.end()) Npcs.erase(it);
}

// Among the three named factions the relation works both ways, and none may target its own kind.
bool NPCRegistry::MayTarget(Faction myFaction, Faction theirs) {
    switch (myFaction) {
        case Faction::Friendly: return theirs == Faction::Hostile || theirs == Faction::HostileToAll;
        case Faction::Hostile: return theirs == Faction::Friendly || theirs == Faction::HostileToAll;
        case Faction::HostileToAll: return theirs != Faction::HostileToAll;
    }
    return false;  // a faction number data wrote outside 1..3
}

void NPCRegistry::FindClosestTarget(engine::GameObject*, AI* me, const Vec3& myPos, float distance, Faction myFaction) {
    if (!me || me->role.nonCombatant) return;
    if (!playerTransform) TakePlayer();  // the player came after our first frame
    engine::Transform* player = playerTransform.get();
    FPSRigidBodyWalker* walker = FPSWalker.get();

    // Starting at `distance` lets the same comparison serve when no NPC qualifies: the player then
    // only has to be nearer than the search range.
    nearestNpcDist = distance;
    playerDist = player ? engine::math::distance(myPos, player->position()) : engine::kInfinity;
    playerDistMod = distance;
    // With distance 40 and sneakRangeMod 0.5, a crouched player is noticed within 20 and a prone
    // one within 15. A player already heard gets no such reduction.
    if (!me->heardPlayer && walker) {
        if (walker->crouched) playerDistMod = me->combat.sneakRangeMod * distance;
        else if (walker->prone) playerDistMod = me->combat.sneakRangeMod * 0.75f * distance;
    }

    AI* candidate = nullptr;
    for (const auto& h : Npcs) {
        AI* other = h.get();
        if (!other || other == me || other->role.nonCombatant || other->IsDead()) continue;
        NpcDist = engine::math::distance(myPos, other->transform().position());
        // The strict comparison leaves the earlier registered NPC chosen when two are equally far.
        if (NpcDist < distance && NpcDist < nearestNpcDist && MayTarget(myFaction, other->role.factionNum)) {
            candidate = other;
            nearestNpcDist = NpcDist;
        }
    }

    // Hunting overrides distance, faction and any nearer NPC. Otherwise, with the player at 12 and
    // a hostile at 15, the player is chosen; if sneaking cuts the notice range to 10, the hostile
    // is. Equal distances go to the NPC.
    if (player && (me->role.huntPlayer || (myFaction != Faction::Friendly && playerDist < playerDistMod && playerDist < nearestNpcDist))) {
        me->target = player;
        engine::CapsuleCollider* cap = walker ? walker->capsule.get() : nullptr;
        me->targetEyeHeight = cap ? cap->height() * 0.25f : 0.f;
        // Must be cleared, or FireOneShot would still treat the target as an NPC and leave out the
        // head lift.
        me->TargetAIComponent.reset();
    } else if (candidate) {
        engine::Transform& t = candidate->myTransform ? *candidate->myTransform : candidate->transform();
        me->TargetAIComponent = candidate;
        me->targetEyeHeight = candidate->combat.eyeHeight;
        me->target = &t;
        // Gives the AI an aim point at once, at the target's eye height along its own up
        // direction.
        me->lastVisibleTargetPosition = t.position() + t.up() * candidate->combat.eyeHeight;
    }
}

void NPCRegistry::MoveFolowingNpcs(const Vec3& position) {
    bool answered = false;
    // GoToPosition only changes fields, so the list cannot change under us.
    for (const auto& h : Npcs) {
        AI* npc = h.get();
        // orderedMove lets through an NPC that no longer follows, since an order clears
        // followPlayer below. Those leading the player are left alone.
        if (!npc || npc->route.leadPlayer || npc->role.factionNum != Faction::Friendly || !(npc->route.followPlayer || npc->orderedMove)) continue;
        npc->GoToPosition(position, true);
        npc->route.followPlayer = false;
        if (answered || !(npc->voice.moveToFx1 || npc->voice.moveToFx2)) continue;
        answered = true;
        if (engine::AudioSource* voice = npc->vocalFx.get()) {
            const auto& clip = engine::Random::value() <= 0.5f ? npc->voice.moveToFx2 : npc->voice.moveToFx1;
            voice->pitch = engine::Random::range(0.94f, 1.f);
            // Zero plays the reply as flat sound, without position in the scene. The value stays
            // on the source afterwards.
            voice->spatialBlend = 0;
            voice->playOneShot(clip, 1);
        }
    }
}

// Null when no world is running, the object is absent or it lacks this component, so callers must
// test the result.
NPCRegistry* NPCRegistry::Find() {
    engine::World* w = engine::World::currentOrNull();
    if (!w) return nullptr;
    engine::GameObject* mgr = w->find(FollowerOrders::kObjectName);
    return mgr ? mgr->component<NPCRegistry>() : nullptr;
}

void registerNPCRegistryTypes() {
    using R = NPCRegistry;
    engine::TypeRegistry::instance()
        .add<NPCRegistry>("NPCRegistry")
        .state("Npcs", &R::Npcs)
        .state("FPSWalker", &R::FPSWalker)
        .state("playerObj", &R::playerObj)
        .state("playerTransform", &R::playerTransform)
        .state("nearestNpcDist", &R::nearestNpcDist)
        .state("NpcDist", &R::NpcDist)
        .state("playerDist", &R::playerDist)
        .state("playerDistMod", &R::playerDistMod)
        .method("MoveFolowingNpcs", &R::MoveFolowingNpcs);
}

}  // namespace game
