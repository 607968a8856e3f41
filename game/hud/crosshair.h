#pragma once
// Crosshair: the aiming mark at the centre of the HUD and its hit marker. The mark hides while
// the player aims through the sights (the sights are the aim then); the hit marker shows for
// hitMarkerDuration seconds of game time after one of the player's shots lands on something it
// can damage (FPSPlayer::UpdateHitTime). The player is the one the main camera follows. Hiding
// the crosshair's own object (the HUD hiding it while defusing) hides both.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class FPSPlayer;

class Crosshair : public engine::Component {
public:
    engine::Handle<engine::GameObject> mark;       // hidden while aiming through the sights
    engine::Handle<engine::GameObject> hitMarker;  // shown briefly after a hit
    float hitMarkerDuration = 0.25f;               // seconds
    engine::Handle<FPSPlayer> player;              // found through the main camera

protected:
    void onTick() override;
};

void registerCrosshairTypes();

}  // namespace game
