#pragma once
// LeanColliderDamage: on the player's lean object (layer 20, the peeking head): hits on it
// hurt the player.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Transform;
}

namespace game {

class FPSPlayer;

class LeanColliderDamage : public engine::Component {
public:
    engine::Handle<FPSPlayer> FPSPlayerComponent;  // found above this object when unset

    void ApplyDamage(float damage, engine::Transform* attacker = nullptr, bool isMeleeAttack = false);
};

void registerLeanColliderDamageTypes();

}  // namespace game
