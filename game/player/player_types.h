#pragma once
// Registers the player's component types: input, the touch stick and buttons, movement, look,
// camera, health.
namespace game {
void registerPlayerTypes();
}
