/*
 * Gives a hit to at most one component of the object, tried in a fixed order, so an object
 * carrying two of the kinds passes the damage only to the earlier one.
 */
#include "game/damage/receiver_calls.h"

#include "engine/core/game_object.h"
#include "game/damage/prop_damage.h"
#include "game/explosives/mine_explosion.h"
#include "game/props/breakable_object.h"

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
    return false;
}

}  // namespace game::receivers
