#pragma once
// CameraControl: the component on the mission's main camera. It names the player character
// (`playerObj`, set in data) and the player's weapon holder (`weaponObj`, copied from the
// player's FPSPlayer on this component's first frame), and it is how everything outside the
// player finds the player:
//
//   PlayerLookup p = CameraControl::FindPlayer();
//   if (FPSPlayer* player = p.fpsPlayer()) ...
//
// Until the full first-person camera (sway, roll, landing dip, third person) is built, the
// camera simply follows the player's head: each late tick it places its parent (the look
// object) at the walker's eye point and lets its own local rotation settle back to level, so
// a view kick fades out.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class PlayerWeapons;

// What the lookup found. Any part may be null when the scene lacks it (no main camera, no
// CameraControl, `playerObj` unset, or `weaponObj` not yet copied before the camera's first frame).
struct PlayerLookup {
    engine::GameObject* player = nullptr;        // valid for this frame only
    engine::GameObject* weaponHolder = nullptr;  // valid for this frame only
    FPSPlayer* fpsPlayer() const;
    FPSRigidBodyWalker* walker() const;
    PlayerWeapons* weapons() const;  // first PlayerWeapons on the holder or its children
};

class CameraControl : public engine::Component {
public:
    engine::Handle<engine::GameObject> playerObj;  // editor-set
    engine::Handle<engine::GameObject> weaponObj;  // from FPSPlayer, on the first frame

    // State the player side reads now; the full camera fills in the rest.
    float dampOriginX = 0;
    float dampOriginY = 0;
    float returnSpeedAmt = 4;      // rate at which the local rotation returns to level
    float camSmoothSpeed = 0.03f;  // smoothing time of the follow, seconds
    bool thirdPersonActive = false;
    bool rotating = false;
    float zoomDistance = 0;
    float currentDistance = 0;
    float movingTime = 0;          // time of the player's last abrupt move: no smoothing for 0.75 s

    // The CameraControl on the scene's main camera, or null.
    static CameraControl* Main();
    static PlayerLookup FindPlayer();

protected:
    void onStart() override;
    void onLateTick() override;

private:
    engine::Vec3 tempLerpPos_{0.f};
    engine::Vec3 dampVel_{0.f};
    bool placed_ = false;
};

void registerCameraControlTypes();

}  // namespace game
