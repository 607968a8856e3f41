#pragma once
// Registers the combat framework's component types.
namespace game {
void registerCombatTypes();
}
