#pragma once
// The game's parts of a replay's state digest (engine/runtime/state_hash.h), beside the
// engine's clock, random source and positions:
//   "hitPoints"   the player's and every character's (soldiers, the pet) hit points
//   "ammunition"  every weapon's magazine and reserve, the player's and the soldiers'
//   "cash"        the stored cash and the cash a mission has counted so far
//   "mission"     the scene, the mission number, its conclusion, the triggers walked into, the
//                 defusal and the countdown's routine
namespace game {
void registerStateParts();
}
