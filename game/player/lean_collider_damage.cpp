/*
 * Forwards hits on this object, unchanged, to the player component found through its parents.
 */
#include "game/player/lean_collider_damage.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "game/player/fps_player.h"

namespace game {

void LeanColliderDamage::ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) {
    // Searched on the first hit and then kept; if none is found, the hit is dropped and the next
    // one searches again.
    if (!FPSPlayerComponent) FPSPlayerComponent = componentInParent<FPSPlayer>();
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->ApplyDamage(damage, attacker, isMeleeAttack);
}

void registerLeanColliderDamageTypes() {
    engine::TypeRegistry::instance()
        .add<LeanColliderDamage>("LeanColliderDamage")
        .field("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent);
}

}  // namespace game
