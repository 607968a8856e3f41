#pragma once
// TrainingRange: the firing range's own rule, on one object of the "Training" scene. The range
// has no mission around it, so nothing else answers the player's death: when the player dies,
// the notice (a UI object, optional) shows and, restartDelay seconds of game time later, the
// range restarts (the scene is loaded again: a fresh player, props and barrels).
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class FPSPlayer;

class TrainingRange : public engine::Component {
public:
    float restartDelay = 3;                       // seconds from the death to the restart
    engine::Handle<engine::GameObject> notice;    // shown from the death to the restart

    engine::Handle<FPSPlayer> player;             // the range's player, found on the first frame
    bool restartPending = false;                  // the player died; the restart is under way

protected:
    void onEnable() override;
    void onStart() override;
    void onDisable() override;

private:
    void OnPlayerDied(FPSPlayer* p);
    engine::Routine RestartCo();
};

void registerTrainingTypes();

}  // namespace game
