#pragma once
// Registers the effects' component types: the player's effect player, the object pool, bullet
// marks, released arrows.
namespace game {
void registerEffectsTypes();
}
