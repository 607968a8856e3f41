#pragma once
// How everything outside the player finds the player: through the scene's main camera, whose
// CameraControl names the player character and the weapon holder.
//
//   PlayerLookup p = findPlayer();
//   if (FPSPlayer* player = p.fpsPlayer()) ...
//
// Any part may be null when the scene lacks it: no main camera, no CameraControl on it, its
// `playerObj` unset, or `weaponObj` not yet taken (the camera takes it on its first frame).
// Pointers are good for the frame they were found in.
namespace engine {
class GameObject;
}

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;

struct PlayerLookup {
    engine::GameObject* player = nullptr;
    engine::GameObject* weaponHolder = nullptr;
    FPSPlayer* fpsPlayer() const;
    FPSRigidBodyWalker* walker() const;
};

PlayerLookup findPlayer();

}  // namespace game
