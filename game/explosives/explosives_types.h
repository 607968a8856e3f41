#pragma once
// Registers the explosives' component types: ExplosiveObject, Bomb, ExplosionVisual.
// (CameraShake registers itself through registerCameraShakeTypes.)
namespace game {
void registerExplosivesTypes();
}
