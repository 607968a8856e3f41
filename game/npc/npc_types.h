#pragma once
// Registers the NPCs' component types: the behaviour (AI), its damage receivers, its weapon, the
// registry of NPCs, dead-body removal and the joints of primitive characters.
namespace game {
void registerNPCTypes();
}
