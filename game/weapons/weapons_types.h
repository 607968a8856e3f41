#pragma once
// Registers the player's weapons: a weapon and the inventory.
namespace game {
void registerWeaponsTypes();
}
