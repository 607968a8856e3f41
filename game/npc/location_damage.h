#pragma once
// LocationDamage: one NPC body part (head, limbs). Player hits are multiplied by
// `damageMultiplier` and passed to the NPC's CharacterDamage; a part with a `headShot` clip is
// a head: the player's first non-explosion hit on it reports one headshot (before the damage,
// whether or not it kills), and a killing head hit plays the clip and may start bullet time.
// Other hits pass to the NPC unchanged. As a damage receiver it is a body part (Receiver::NpcPart);
// the player's shots pass by it once the NPC's AI is off.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/damage/damage.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AI;

class LocationDamage : public engine::Component, public DamageReceiver {
public:
    engine::Handle<AI> AIComponent;
    float damageMultiplier = 1;
    float damageForce = 2.75f;
    std::shared_ptr<engine::AudioClip> headShot;
    bool headShotState = false;
    bool headshotReported = false;
    float sloMoKillChance = 0;
    float sloMoTime = 0.9f;
    engine::Handle<engine::Rigidbody> thisRigidBody;

    void ApplyDamage(const DamageInfo& hit);

    Receiver damageRole() const override { return Receiver::NpcPart; }
    bool takesPlayerShots() const override;
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit); }
};

void registerLocationDamageTypes();

}  // namespace game
