// The bomb's side of a mission: the countdown, the defusal while the defuse button is held, and
// the hint whether the bomb is above, below or on the player's level. All three run on scaled
// time, so a paused game (time scale 0) holds them.
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/minimap.h"
#include "game/explosives/bomb.h"
#include "game/hud/game_ui.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"

namespace game {

namespace {
float frameStep(const engine::Component& c) { return c.world().clock().deltaTime; }
}  // namespace

engine::Routine LevelManager::BombTimerCo(std::function<void()> explosionCallback) {
    float timer = timeAfterBombExplodes;
    bool timerSoundPlaying = false;
    while (timer > 0) {
        if (GameUI* ui = gameUI.get()) ui->UpdateBombTimer(timer);
        if (timer < bombSite.playBombTimerSoundAt && !timerSoundPlaying) {
            if (engine::AudioSource* s = timerAudioSource.get()) s->play();
            timerSoundPlaying = true;
        }
        timer -= frameStep(*this);
        co_await engine::nextFrame();
    }
    if (GameUI* ui = gameUI.get()) ui->UpdateBombTimer(0);
    if (engine::AudioSource* s = timerAudioSource.get()) s->stop();
    if (explosionCallback) explosionCallback();
}

engine::Routine LevelManager::BombDefuseCo(std::function<void()> successCallback) {
    float timer = defusal.timeRequiredToDefuseBomb;
    float soundTimer = 0;
    while (timer > 0) {
        if (GameUI* ui = gameUI.get()) ui->SetBombDefuseProgress((defusal.timeRequiredToDefuseBomb - timer) / defusal.timeRequiredToDefuseBomb);
        timer -= frameStep(*this);
        if (soundTimer >= defusal.bombDefuseTickSoundInterval) {
            if (Bomb* b = bomb.get()) engine::AudioSource::playClipAtPoint(defusal.bombDefuseTickSound, b->transform().position());
            soundTimer = 0;
        }
        soundTimer += frameStep(*this);
        co_await engine::nextFrame();
    }
    if (GameUI* ui = gameUI.get()) ui->SetBombDefuseProgress(1);
    if (successCallback) successCallback();
}

void LevelManager::OnBombDefusalStarted() {
    // One defusal at a time, by a living player, in a mission still being played: a second
    // finger on the button, a press after death or after the end starts nothing.
    FPSPlayer* p = player.get();
    if (missionConcluded || !p || p->isDead || isRoutineRunning(bombDefuseCo)) return;
    bombDefuseCo = startRoutine(BombDefuseCo([this] { OnBombDefused(); }));
    if (InputControl* in = playerInput.get()) {
        in->crouchHold = true;
        in->lookX = 0;
        in->lookY = 0;
        in->lookLocked = true;
    }
}

void LevelManager::OnBombDefused() {
    if (bombTimerCo) stopRoutine(bombTimerCo);
    if (Bomb* b = bomb.get()) engine::AudioSource::playClipAtPoint(defusal.bombDefuseSuccessSound, b->transform().position());
    if (engine::AudioSource* s = timerAudioSource.get()) s->stop();
    if (GameUI* ui = gameUI.get()) {
        ui->ShowDefuseBtn(false);
        ui->ShowDefuseInfo(false);
    }
    ConcludeMission(true, LevelConclusion::BOMB_DEFUSED);
}

// Stops the defusal and gives the player back the crouch and the view. The crouch goes through
// the walker, which stands up as soon as there is head room (its capsule with it).
void LevelManager::EndDefusal() {
    if (bombDefuseCo) stopRoutine(bombDefuseCo);
    if (InputControl* in = playerInput.get()) {
        in->crouchHold = false;
        in->lookLocked = false;
    }
}

void LevelManager::OnBombDefusalStopped() { EndDefusal(); }

void LevelManager::OnPlayerDamaged(FPSPlayer*) {
    if (!bombDefuseCo) return;  // no defusal started in this mission
    EndDefusal();
    if (GameUI* ui = gameUI.get()) {
        ui->ShowDefuseInfo(false);
        ui->ShowObjectsToHideWhileDefusing(true);
    }
}

engine::Routine LevelManager::CheckBombHeightCo(float checkInterval) {
    for (;;) {
        co_await engine::waitSeconds(checkInterval);
        Bomb* b = bomb.get();
        FPSPlayer* p = player.get();
        if (!b || !p) continue;
        const engine::GameObject* body = b->body.get();
        const float bombHeightFromPlayer =
            (body ? body->transform().position().y : b->transform().position().y) - p->transform().position().y;
        const char* text = kBombOnLevelTxt;
        std::shared_ptr<engine::Sprite> icon = bombSite.bombIcon;
        if (bombHeightFromPlayer >= bombSite.bombHeightToConsiderAbove) {
            text = kBombAboveTxt;
            icon = bombSite.bombAboveIcon;
        } else if (bombHeightFromPlayer <= -bombSite.bombHeightToConsiderAbove) {
            text = kBombBelowTxt;
            icon = bombSite.bombBelowIcon;
        }
        if (GameUI* ui = gameUI.get()) ui->SetBombHeightInfoTxt(text);
        if (engine::MinimapItem* item = miniMapBombItem.get()) item->setIcon(icon);
    }
}

}  // namespace game
