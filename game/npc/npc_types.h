#pragma once
// Registers the NPC behaviour's component types (AI, the joints of primitive characters).
namespace game {
void registerNPCTypes();
}
