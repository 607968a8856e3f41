#pragma once
// HitIndicator: red arcs at the HUD's edges that show where the last hit came from. For showTime
// seconds of game time after the player is hit by an attacker (a shot or a blow: FPSPlayer's
// timeLastAttacked and lastAttackerPosition), each arc shows as much as the direction to the
// attacker, seen from above in the view's frame, points its way: front (the top edge), right,
// back (the bottom edge), left. The arcs fade out over that time; with no attacker hit (a fall,
// a blast) they stay clear. The player is the one the main camera follows.
#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Image;
}

namespace game {

class FPSPlayer;

class HitIndicator : public engine::Component {
public:
    engine::Handle<engine::Image> front, right, back, left;
    float showTime = 1.5f;   // seconds an arc shows after a hit
    float maxAlpha = 0.85f;  // the opacity of an arc straight towards the attacker, just hit
    engine::Handle<FPSPlayer> player;  // found through the main camera

    enum Arc { Front = 0, Right = 1, Back = 2, Left = 3 };
    // How much each arc (by Arc) shows, 0..1, for an attacker in direction `toAttacker` (world)
    // from a view looking along `forward`; heights are ignored. Nothing for no direction.
    static std::array<float, 4> Weights(const engine::Vec3& forward, const engine::Vec3& toAttacker);

protected:
    void onTick() override;
};

void registerHitIndicatorTypes();

}  // namespace game
