#pragma once
// AppleFall: an apple hanging still (its rigid body without gravity) that falls when hit: the
// first hit plays its sound at a random pitch and switches gravity on; later hits do nothing.
#include "engine/core/component.h"
#include "game/damage/damage.h"

namespace game {

class AppleFall : public engine::Component, public DamageReceiver {
public:
    void ApplyDamage(float damage);  // the value is ignored

    Receiver damageRole() const override { return Receiver::Apple; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount); }
};

void registerAppleFallTypes();

}  // namespace game
