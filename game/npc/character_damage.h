#pragma once
// CharacterDamage: an NPC's hit points and death. ApplyDamage alerts the NPC to its attacker,
// takes the damage, remembers the attack and, on the killing hit, raises the NPC's Died (once)
// and either replaces the NPC by its dead body (pose copied, body pushed along the attack) or,
// with two or more `bodies`, lets it fall as a ragdoll. A dead NPC ignores further damage.
// As a damage receiver it is the NPC's body (Receiver::Npc); the player's shots pass by it once
// the NPC's AI is off.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/damage/damage.h"
#include "game/rules/rules.h"

namespace engine {
class Rigidbody;
class Template;
class Transform;
}  // namespace engine

namespace game {

class AI;

class CharacterDamage : public engine::Component, public DamageReceiver {
public:
    engine::Handle<AI> AIComponent;
    float hitPoints = 100;
    float initialHitPoints = 0;  // 0: taken from hitPoints at creation
    std::vector<engine::Handle<engine::Rigidbody>> bodies;  // two or more: ragdoll
    bool ragdollActive = false;
    std::shared_ptr<engine::Template> deadReplacement;
    std::shared_ptr<engine::AudioClip> dieSound;
    bool removeBody = true;
    float bodyStayTime = 15;
    float gunStayTime = 15;
    bool notParent = false;
    float sloMoDeathChance = 0;
    float sloMoDeathTime = 0.9f;
    float sloMoBackstabTime = 0.9f;
    bool sloMoBackstab = false;
    int raymask = mask::DeadBodyPush;
    engine::Vec3 attackerPos2{0.f};
    engine::Vec3 attackDir2{0.f};
    bool explosionCheck = false;

    // The dead body made by the last death (tests; empty when none).
    engine::Handle<engine::GameObject> deadBody;

    // `hitBody` is the body part's rigid body a ragdoll is shoved by (with `bodyForce`), when a
    // body part passes the hit on.
    void ApplyDamage(const DamageInfo& hit, engine::Rigidbody* hitBody = nullptr, float bodyForce = 0);

    Receiver damageRole() const override { return Receiver::Npc; }
    bool takesPlayerShots() const override;
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit); }

protected:
    void onCreate() override;

private:
    void Alert(const DamageInfo& hit);
    void ReplaceWithDeadBody(AI* ai);
    void FallAsRagdoll(AI* ai, engine::Rigidbody* hitBody, float bodyForce);
    engine::Routine RagdollForceCo(engine::Handle<engine::Rigidbody> body, engine::Vec3 force);
};

void registerCharacterDamageTypes();

}  // namespace game
