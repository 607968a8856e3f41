// The end of a mission: one conclusion, the rewards of a cleared mission, the clear and fail
// screens, and the one-time briefing popup at the start.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/minimap.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"
#include "game/hud/game_ui.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/services/audio_manager.h"

namespace game {

namespace {
void setTimeScale(engine::Component& c, float scale) { c.world().clock().timeScale = scale; }
void setMusicVolume(float volume) {
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(volume);
}
// Kills (or headshots) behind a sum of cash; none when each one pays nothing.
int countOf(int cash, int cashEach) { return cashEach > 0 ? cash / cashEach : 0; }
// The whole seconds left on the countdown: none for none (or no number), at most a billion.
int wholeSeconds(float secondsLeft) { return secondsLeft > 0 ? int(std::floor(std::min(secondsLeft, 1e9f))) : 0; }
}  // namespace

void LevelManager::ConcludeMission(bool clear, LevelConclusion conclusion) {
    if (missionConcluded) return;
    // What the mission pays is what was earned up to now: cash credited later (a wave still
    // running) neither shows on the clear screen nor is stored.
    rewardKillCash = killCash;
    rewardHeadshotCash = headshotCash;
    if (clear) {
        rewardSecondsLeft = wholeSeconds(bombTimeLeft);
        rewardBaseCash = BaseReward(rewards, currentLvl);
        rewardTimeCash = TimeReward(rewards, bombTimeLeft);
    }
    // Whatever the outcome, the player's health stays as it was at the end, and the route goes.
    if (FPSPlayer* p = player.get()) p->regenEnabled = false;
    if (engine::Minimap* map = miniMap.get()) map->clearRoute();
    engine::Event<LevelConclusion>& ev = clear ? MissionCleared : MissionFailed;
    if (!ev.empty()) ev.raise(conclusion);
    missionConcluded = true;
}

void LevelManager::OnPlayerDied(FPSPlayer*) {
    if (bombDefuseCo) stopRoutine(bombDefuseCo);
    // A dead player defuses nothing: the button goes whether or not a defusal ran.
    if (GameUI* ui = gameUI.get()) {
        ui->ShowDefuseBtn(false);
        ui->ShowDefuseInfo(false);
    }
    ConcludeMission(false, LevelConclusion::PLAYER_DIED);
}

void LevelManager::OnAmmoFinished(WeaponBehavior*) { ConcludeMission(false, LevelConclusion::OUT_OF_AMMO); }

int LevelManager::BaseReward(const Rewards& r, int mission) {
    const int64_t extra = int64_t(std::max(mission - 1, 0)) * r.baseCashPerMission;
    return engine::math::saturatingAdd(r.baseCash, extra);
}

int LevelManager::TimeReward(const Rewards& r, float secondsLeft) {
    return engine::math::saturatingAdd(0, int64_t(wholeSeconds(secondsLeft)) * r.cashPerSecondLeft);
}

int64_t LevelManager::RewardTotal() const {
    return int64_t(rewardBaseCash) + rewardTimeCash + rewardKillCash + rewardHeadshotCash;
}

std::string LevelManager::FailReason(LevelConclusion conclusion) {
    switch (conclusion) {
        case LevelConclusion::PLAYER_DIED: return "You were killed by the enemies!";
        case LevelConclusion::BOMB_EXPLODED: return "The bomb exploded!";
        case LevelConclusion::OUT_OF_AMMO: return "You ran out of ammunition!";
        default: return "";
    }
}

float LevelManager::FailScreenDelay(LevelConclusion conclusion) {
    return conclusion == LevelConclusion::PLAYER_DIED || conclusion == LevelConclusion::BOMB_EXPLODED ? 2.f : 0.f;
}

void LevelManager::OnMissionCleared(LevelConclusion) {
    if (Prefs* prefs = Prefs::Instance()) {
        // Held at the top of the int range: a stored number must never wrap to a negative one.
        prefs->SetCurrentLevel(engine::math::saturatingAdd(prefs->CurrentLevel(), 1));
        prefs->SetCurrentCash(engine::math::saturatingAdd(prefs->CurrentCash(), RewardTotal()));
    }
    startRoutine(LevelClearScreenCo(1));
}

void LevelManager::OnMissionFailed(LevelConclusion conclusion) {
    startRoutine(LevelFailScreenCo(FailReason(conclusion), FailScreenDelay(conclusion)));
}

engine::Routine LevelManager::LevelClearScreenCo(float delay) {
    co_await engine::waitSeconds(delay);
    setTimeScale(*this, 0);
    if (GameUI* ui = gameUI.get()) ui->EnableUI(false);
    if (screens.levelClearScreenPrefab) {
        engine::GameObject& screen = engine::instantiate(*screens.levelClearScreenPrefab);
        if (LevelClearScreen* clear = screen.component<LevelClearScreen>()) {
            const Prefs* prefs = Prefs::Instance();
            const int64_t earned = RewardTotal();
            const int total = engine::math::saturatingAdd(prefs ? prefs->CurrentCash() : 0, prefs ? 0 : earned);
            clear->SetTotalCashTxt(std::to_string(engine::math::saturatingAdd(total, -earned)));
            clear->SetMissionRewards(currentLvl, rewardBaseCash, rewardSecondsLeft, rewardTimeCash);
            clear->SetRewards(rewardKillCash, rewardHeadshotCash, countOf(rewardKillCash, rewards.cashPerKill),
                              countOf(rewardHeadshotCash, rewards.cashPerHeadshot), total);
        }
    }
    setMusicVolume(1);
    ShowAd();
}

engine::Routine LevelManager::LevelFailScreenCo(std::string reason, float delay) {
    co_await engine::waitSeconds(delay);
    setTimeScale(*this, 0);
    if (GameUI* ui = gameUI.get()) ui->EnableUI(false);
    if (screens.levelFailScreenPrefab) {
        engine::GameObject& screen = engine::instantiate(*screens.levelFailScreenPrefab);
        if (LevelFailScreen* fail = screen.component<LevelFailScreen>()) fail->SetReasonTxt(reason);
    }
    setMusicVolume(1);
    ShowAd();
}

const std::string& LevelManager::Screens::StartingInfoMsgFor(engine::InputKind kind) const {
    if (kind == engine::InputKind::MouseKeyboard && !startingInfoMsgKeys.empty()) return startingInfoMsgKeys;
    if (kind == engine::InputKind::Pad && !startingInfoMsgPad.empty()) return startingInfoMsgPad;
    return startingInfoMsg;
}

void LevelManager::ShowStartingMsg() {
    PopupHandler* popup = nullptr;
    if (screens.popupPrefab) popup = engine::instantiate(*screens.popupPrefab).component<PopupHandler>();
    if (!popup) {
        // Nothing to answer: the game must not stay frozen behind a dialog that is not there.
        engine::Log::error("LevelManager: the popup template has no PopupHandler; no briefing");
        return;
    }
    setTimeScale(*this, 0);
    engine::Handle<PopupHandler> handle(popup);
    const engine::Input* input = world().findSystem<engine::Input>();
    const std::string& msg = screens.StartingInfoMsgFor(input ? input->activeInput() : engine::InputKind::Touch);
    popup->SetupPopup(screens.startingInfoHeading, msg, [handle] {
        playButtonSound();
        if (PopupHandler* p = handle.get()) p->DestroyPopup();
        engine::gameClock().timeScale = 1;
    }, nullptr);
    popup->SetPositiveBtnTxt("GOT IT");
    popup->HideCloseBtn();
}

void LevelManager::ShowAd() { engine::Ads::instance().showInterstitial(); }

}  // namespace game
