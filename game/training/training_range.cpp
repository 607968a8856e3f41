/*
 * Restarts the scene after the player's death. The player handle is filled in onStart if still
 * empty; the death handler then sets restartPending and starts RestartCo, which shows the notice,
 * waits and loads the active scene again.
 */
#include "game/training/training_range.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/player/fps_player.h"

namespace game {

void TrainingRange::onEnable() {
    // At the first enable the handle may still be empty, and onStart subscribes instead; a later
    // enable takes up the subscription onDisable dropped.
    if (FPSPlayer* p = player.get()) p->Died.subscribe(this, &TrainingRange::OnPlayerDied);
}

void TrainingRange::onStart() {
    if (engine::GameObject* n = notice.get()) n->setActive(false);
    if (player) return;
    player = world().findComponent<FPSPlayer>();
    if (FPSPlayer* p = player.get()) p->Died.subscribe(this, &TrainingRange::OnPlayerDied);
    else engine::Log::warning("TrainingRange: the range has no player; it will never restart");
}

void TrainingRange::onDisable() {
    if (FPSPlayer* p = player.get()) p->Died.unsubscribe(this, &TrainingRange::OnPlayerDied);
}

void TrainingRange::OnPlayerDied(FPSPlayer*) {
    // A second death report during the wait must not start a second reload.
    if (restartPending) return;
    restartPending = true;
    startRoutine(RestartCo());
}

engine::Routine TrainingRange::RestartCo() {
    if (engine::GameObject* n = notice.get()) n->setActive(true);
    co_await engine::waitSeconds(restartDelay);
    engine::Log::info("TrainingRange: the player died; the range restarts");
    world().loadScene(world().activeScene());
}

void registerTrainingTypes() {
    using T = TrainingRange;
    engine::TypeRegistry::instance()
        .add<TrainingRange>("TrainingRange")
        .field("restartDelay", &T::restartDelay)
        .field("notice", &T::notice)
        .state("player", &T::player)
        .state("restartPending", &T::restartPending);
}

}  // namespace game
