#pragma once
// LeanColliderDamage: on the player's lean object (Layer::PlayerLean, the peeking head): hits
// on it hurt the player. As a damage receiver it is Receiver::PlayerLean.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/damage/damage.h"

namespace engine {
class Transform;
}

namespace game {

class FPSPlayer;

class LeanColliderDamage : public engine::Component, public DamageReceiver {
public:
    engine::Handle<FPSPlayer> FPSPlayerComponent;  // found above this object when unset

    void ApplyDamage(float damage, engine::Transform* attacker = nullptr, bool isMeleeAttack = false);

    Receiver damageRole() const override { return Receiver::PlayerLean; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount, hit.attacker, hit.isMelee()); }
};

void registerLeanColliderDamageTypes();

}  // namespace game
