#pragma once
// Registers the NPC behaviour's component types (AI).
namespace game {
void registerNPCTypes();
}
