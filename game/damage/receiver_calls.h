#pragma once
// Damage routing shared by the player's shots, NPC fire and the mine's blast: which receiver of
// a hit object takes the damage. Receivers of other subsystems (ExplosiveObject) are reached
// through the PropDamage interface, so this code does not depend on them.
namespace engine {
class GameObject;
}

namespace game::receivers {

// Layer-0 props: the first of BreakableObject, a PropDamage (ExplosiveObject), MineExplosion
// takes the damage. Returns whether one did.
bool damageFirstProp(engine::GameObject& go, float damage);

}  // namespace game::receivers
