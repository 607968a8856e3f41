#pragma once
namespace game {
// Registers the pet companion's component types (its manager and its controller).
void registerPetTypes();
}
