#pragma once
// Registers the explosives' component types: ExplosiveObject, Bomb, ExplosionVisual, CameraShake,
// MineExplosion.
namespace game {
void registerExplosivesTypes();
}
