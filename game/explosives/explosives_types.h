#pragma once
// Registers the explosives' component types: ExplosiveObject, Bomb, ExplosionVisual, CameraShake.
namespace game {
void registerExplosivesTypes();
}
