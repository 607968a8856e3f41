#pragma once
// Shared helpers of the prop receivers (BreakableObject, MineExplosion, AppleFall).
#include "engine/core/math.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game::props {

// Plays the source with a random pitch in [low × time scale, time scale].
void playWithRandomPitch(engine::AudioSource& source, float low);
// Switches off the object's own mesh renderer and collider(s).
void hideAndDisableCollision(engine::GameObject& go);

}  // namespace game::props
