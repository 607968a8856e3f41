#pragma once
// CharacterDamage: an NPC's hit points and death. ApplyDamage alerts the NPC to its attacker,
// takes the damage, remembers the attack and, on the killing hit, raises the NPC's Died (once)
// and either replaces the NPC by its dead body (pose copied, body pushed along the attack) or,
// with two or more `bodies`, lets it fall as a ragdoll. A dead NPC ignores further damage.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
class Template;
class Transform;
}  // namespace engine

namespace game {

class AI;

class CharacterDamage : public engine::Component {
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
    int raymask = 1 << 13;
    engine::Vec3 attackerPos2{0.f};
    engine::Vec3 attackDir2{0.f};
    bool explosionCheck = false;

    // The dead body made by the last death (tests; empty when none).
    engine::Handle<engine::GameObject> deadBody;

    void ApplyDamage(float damage, const engine::Vec3& attackDir, const engine::Vec3& attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion,
                     engine::Rigidbody* hitBody = nullptr, float bodyForce = 0);

protected:
    void onCreate() override;

private:
    void Alert(engine::Transform* attacker, bool isPlayer);
    void ReplaceWithDeadBody(AI* ai);
    void FallAsRagdoll(AI* ai, engine::Rigidbody* hitBody, float bodyForce);
    engine::Routine RagdollForceCo(engine::Handle<engine::Rigidbody> body, engine::Vec3 force);
};

void registerCharacterDamageTypes();

}  // namespace game
