#pragma once
// Damage routing shared by the player's shots and the mine's blast: which receiver of a hit
// object takes the damage. Receivers that live in other subsystems (ExplosiveObject) are
// reached through the type registry by name, so this code does not depend on them.
namespace engine {
class GameObject;
}

namespace game::receivers {

// Calls `method` with one number on the first component of `go` registered as `typeName`.
// False when the object has no such component (or the type or method is unknown).
bool callByName(engine::GameObject& go, const char* typeName, const char* method, float value);
// Layer-0 props: the first of BreakableObject, ExplosiveObject, MineExplosion takes the damage.
// Returns whether one did.
bool damageFirstProp(engine::GameObject& go, float damage);

}  // namespace game::receivers
