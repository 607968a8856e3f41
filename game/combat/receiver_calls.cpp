#include "game/combat/receiver_calls.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "game/combat/breakable_object.h"
#include "game/combat/mine_explosion.h"

namespace game::receivers {

bool callByName(engine::GameObject& go, const char* typeName, const char* method, float value) {
    engine::Component* c = engine::componentOfType(go, typeName);
    return c && engine::callMethod(*c, method, value);
}

bool damageFirstProp(engine::GameObject& go, float damage) {
    if (auto* b = go.component<BreakableObject>()) {
        b->ApplyDamage(damage);
        return true;
    }
    if (callByName(go, "ExplosiveObject", "ApplyDamage", damage)) return true;
    if (auto* m = go.component<MineExplosion>()) {
        m->ApplyDamage(damage);
        return true;
    }
    return false;
}

}  // namespace game::receivers
