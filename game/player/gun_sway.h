#pragma once
// GunSway: turns the weapon holder a little so the weapon trails the view: it yaws and pitches
// with the weapon's sway of Ironsights (`side`, `raise`) and rolls into a strafe. Off the sights
// it holds the weapon angled by holdPitch and holdYaw, so its side shows; aiming straightens it. The camera
// switches it off in third person and back on, settled, when it returns to first person.
// Without Ironsights or a walker it settles back to straight.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class FPSPlayer;

class GunSway : public engine::Component {
public:
    float localSide = 0;          // current yaw of the holder, degrees (negative: left)
    float localRaise = 0;         // current pitch of the holder, degrees (negative: up)
    float swayAngle = 120;        // degrees per metre of Ironsights sway
    float strafeRoll = 2;         // degrees of roll at full strafe
    float smooth = 10;            // 1/s: how fast the holder follows
    float zoomFactor = 0.3f;      // share kept while aiming through the sights
    float localRoll = 0;          // current roll of the holder, degrees
    float holdPitch = 0;          // degrees (negative: muzzle up) the weapon is held at off the sights
    float holdYaw = 0;            // degrees (negative: muzzle left) likewise
    float localHold = 1;          // share of that hold now: 1 off the sights, eased to 0 through them
    engine::Handle<FPSPlayer> FPSPlayerComponent;  // found on the first frame

protected:
    void onStart() override;
    void onDisable() override;
    void onLateTick() override;
};

void registerGunSwayTypes();

}  // namespace game
