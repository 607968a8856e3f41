#pragma once
// NPCRegistry: the scene's list of NPCs, on the object named "NPC Manager". It chooses a target
// for an NPC among the other NPCs and the player (by faction and distance, the player harder to
// notice while crouching), and passes the player's move order to friendly followers.
//
// Entries stay in registration order; an NPC that registers twice is listed twice. Entries
// whose NPC is gone (removed without unregistering) or dead are skipped, and so are
// non-combatants (the pet): they neither get nor are given a target.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/player/use_target.h"
#include "game/rules/rules.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AI;
class FPSRigidBodyWalker;

class NPCRegistry : public engine::Component, public FollowerOrders {
public:
    std::vector<engine::Handle<AI>> Npcs;
    engine::Handle<FPSRigidBodyWalker> FPSWalker;  // run time: from the player, on the first frame
    engine::Handle<engine::GameObject> playerObj;
    engine::Handle<engine::Transform> playerTransform;
    float nearestNpcDist = 0;  // working values of the last target choice
    float NpcDist = 0;
    float playerDist = 0;
    float playerDistMod = 0;
    engine::Event<AI*> NPCRegistered;

    void RegisterNPC(AI* npcAI);
    void UnregisterNPC(AI* npcAI);
    // Points `NpcAIcomponent` at the nearest hostile NPC within `distance`, or at the player when
    // nearer (or when it hunts); leaves its target alone when there is neither. `NPC` is unused.
    void FindClosestTarget(engine::GameObject* NPC, AI* NpcAIcomponent, const engine::Vec3& myPos, float distance,
                           Faction myFaction);
    // Sends the friendly followers running to `position`; the first that has a reply answers.
    void MoveFolowingNpcs(const engine::Vec3& position);
    void MoveFollowersTo(const engine::Vec3& position) override { MoveFolowingNpcs(position); }

    // Whether an NPC of faction `myFaction` may target one of faction `theirs`.
    static bool MayTarget(Faction myFaction, Faction theirs);
    // The registry on the running world's FollowerOrders::kObjectName ("NPC Manager"), or null.
    static NPCRegistry* Find();

protected:
    void onStart() override;

private:
    void TakePlayer();
};

void registerNPCRegistryTypes();

}  // namespace game
