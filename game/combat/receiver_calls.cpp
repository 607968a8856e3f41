/*
 * Gives a hit's damage to one receiver at most: each test returns once it has delivered, so the
 * order of the tests is the priority.
 */
#include "game/combat/receiver_calls.h"

#include "engine/core/game_object.h"
#include "game/combat/breakable_object.h"
#include "game/combat/mine_explosion.h"
#include "game/combat/prop_damage.h"

namespace game::receivers {

bool damageFirstProp(engine::GameObject& go, float damage) {
    if (auto* b = go.component<BreakableObject>()) {
        b->ApplyDamage(damage);
        return true;
    }
    if (auto* p = go.component<PropDamage>()) {
        p->ApplyDamage(damage);
        return true;
    }
    if (auto* m = go.component<MineExplosion>()) {
        m->ApplyDamage(damage);
        return true;
    }
    // Nothing took the damage.
    return false;
}

}  // namespace game::receivers
