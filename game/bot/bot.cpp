/*
 * Decides once per frame whether the bot should handle a screen or play the mission. beforeFrame()
 * refreshes the scene scan, lets follow() update the mission's state from it, and then either
 * lifts the playing fingers or hands them to BotPlayer. follow() moves through started, concluded
 * and reported, and a new level manager sets all three back. Menu and screen taps share one
 * cooldown, and a counter of idle frames ends a run that gets nowhere.
 */
#include "game/bot/bot.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/platform/memory_usage.h"
#include "engine/ui/text.h"
#include "game/app/popup_handler.h"
#include "game/bot/bot_player.h"
#include "game/bot/fingers.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/hud/pause_screen.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"

namespace game {

namespace {

// Counted in frames, like kStuckFrames below: 60 * 300 is 18000 frames, which makes five minutes
// at 60 frames a second and less at a higher rate.
constexpr int kTapPause = 20;           // frames between two taps on menus and screens
constexpr double kReadScreen = 1.5;     // real seconds it looks at a result screen
constexpr int kStuckFrames = 60 * 300;  // five minutes of frames without progress end the run

// Gives null for a null root, a path that does not exist and an object that is inactive itself or
// through a parent, so callers can chain lookups without checks.
engine::GameObject* child(engine::GameObject* root, const char* path) {
    engine::Transform* t = root ? root->transform().find(path) : nullptr;
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

// "BOMB_EXPLODED" as "bomb exploded".
std::string conclusionWords(LevelManager::LevelConclusion c) {
    // Indexed by the enum's integer value, so the order here has to match LevelConclusion. A value
    // outside 0 to 4 becomes "unknown".
    const char* names[] = {"OUT_OF_AMMO", "PLAYER_DIED", "ALL_ENEMIES_KILLED", "BOMB_EXPLODED", "BOMB_DEFUSED"};
    const int i = int(c);
    std::string s = i >= 0 && i < 5 ? names[i] : "UNKNOWN";
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (char& ch : s) ch = ch == '_' ? ' ' : char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The outcome the fail screen shows, as the mission's own reasons read.
std::string failReason(const LevelFailScreen& screen) {
    const std::string shown = screen.reasonTxt ? screen.reasonTxt->text : "";
    using C = LevelManager::LevelConclusion;
    // Works backwards from the text on screen: each losing conclusion's own message is compared
    // with it. Text that matches none is reported as it stands.
    for (C c : {C::OUT_OF_AMMO, C::PLAYER_DIED, C::BOMB_EXPLODED})
        if (LevelManager::FailReason(c) == shown) return conclusionWords(c);
    return shown.empty() ? "no reason shown" : shown;
}

// Widening before the shift keeps the generation's bits: generation 2 with index 7 gives
// 0x200000007. A reused index with a new generation therefore counts as a new mission.
uint64_t idKey(engine::Id id) { return (uint64_t(id.generation) << 32) | id.index; }

}  // namespace

// "newcomer" is the struct's defaults, so editing those changes that skill too. "average" leaves
// sightRange at its default.
std::optional<BotSkill> BotSkill::Named(const std::string& name) {
    BotSkill s;
    if (name == "newcomer") return s;
    if (name == "average") {
        s.reactionTime = 0.35f;
        s.aimError = 1.8f;
        s.turnSpeed = 320;
        s.headAim = 0.3f;
        s.coverHitPoints = 40;
        return s;
    }
    if (name == "expert") {
        s.reactionTime = 0.2f;
        s.aimError = 0.8f;
        s.turnSpeed = 600;
        s.headAim = 0.8f;
        s.coverHitPoints = 35;
        s.sightRange = 60;
        return s;
    }
    return std::nullopt;
}

// The multiplication wraps modulo 2^64, which is defined for unsigned types, and the odd factor
// keeps different seeds different.
Bot::Bot(const BotOptions& options)
    : options_(options),
      fingers_(std::make_unique<Fingers>()),
      player_(std::make_unique<BotPlayer>(options.skill, options.seed * 0x9E3779B97F4A7C15ull + 1)) {}

// Defined here and not in the header because unique_ptr needs the complete Fingers and BotPlayer
// types to delete them.
Bot::~Bot() = default;

// The result says whether there was an element to deal with, not whether a finger went down.
// During the cooldown it is still true, so the caller keeps waiting on that screen. The cooldown
// starts only when the fingers accept the tap.
bool Bot::tap(engine::World& w, engine::GameObject* element) {
    if (!element || tapCooldown_ > 0) return element != nullptr;
    if (fingers_->tap(w, Fingers::Tap, element)) tapCooldown_ = kTapPause;
    return true;
}

// The order sets the priority: dialogs, then the pause screen, then the main menu. A popup in
// another scene that has none of the three buttons is passed over for the next one.
bool Bot::screens(engine::World& w) {
    // A dialog first, whichever scene: the briefing's GOT IT; in the menu the weapon advice's
    // START; any other one's no, close or yes, in that order.
    for (PopupHandler* popup : scan_.popups) {
        engine::GameObject* root = &popup->gameObject();
        if (root->name() == "WeaponAdvicePopup") return tap(w, child(root, "Panel/NegativeBtn"));
        if (w.activeScene() == "Town Scene") return tap(w, child(root, "Panel/PositiveBtn"));
        for (const char* b : {"Panel/NegativeBtn", "Panel/CloseBtn", "Panel/PositiveBtn"})
            if (engine::GameObject* btn = child(root, b)) return tap(w, btn);
    }
    if (PauseScreen* pause = scan_.pause) return tap(w, child(&pause->gameObject(), "Panel/ResumeBtn"));
    if (w.activeScene() == "MainMenu") {
        engine::GameObject* canvas = w.find("Canvas");
        if (engine::GameObject* accept = child(canvas, "GdprPopUp/Panel/AcceptBtn")) return tap(w, accept);
        return tap(w, child(canvas, "PlayBtn"));
    }
    return false;
}

// The mission is added to the list before anything is printed, so missionsPlayed() already
// includes it when follow() checks the limit.
void Bot::report(bool cleared, const std::string& reason) {
    BotMission m{missionNumber_, cleared, reason, endTime_ - startTime_, kills_, headshots_};
    missions_.push_back(m);
    std::string line = fmt::format("mission {}: {}, {}, {:.1f} s, kills {}, headshots {}", m.number,
                                   cleared ? "cleared" : "failed", m.reason, m.seconds, m.kills, m.headshots);
    if (options_.stats) line += statsLine_;
    std::ostream& out = options_.out ? *options_.out : std::cout;
    out << line << std::endl;
}

// Runs before any playing in the frame, so a conclusion is known before BotPlayer could press
// anything more.
void Bot::follow(engine::World& w) {
    LevelManager* lm = scan_.level;
    const float now = float(w.clock().time);
    if (lm && idKey(lm->id()) != missionId_) {
        missionId_ = idKey(lm->id());
        started_ = concluded_ = reported_ = false;
        screenSince_ = -1;
        player_->reset();
    }
    if (!lm) return;
    const FPSPlayer* p = lm->player.get();
    const InputControl* in = p ? p->InputComponent.get() : nullptr;
    // Play begins when the input control is enabled and time runs. Time spent on the briefing
    // while the game is halted does not count towards the mission.
    if (!started_ && in && in->enabled() && w.clock().timeScale > 0) {
        started_ = true;
        startTime_ = now;
        missionNumber_ = lm->currentLvl;
        idleFrames_ = 0;
        if (options_.stats)
            statsLine_ = fmt::format(", heap {} KB, resident {} KB, objects {}, routines {}", engine::liveHeapBytes() / 1024,
                                     engine::residentBytes() / 1024, w.objectCount(), w.scheduler().count());
    }
    if (started_ && lm->missionConcluded && !concluded_) {
        concluded_ = true;
        endTime_ = now;
        // Counts are recovered from the money earned: 500 in kill cash at 100 a kill is 5 kills. A
        // reward of zero gives 0 instead of a division by zero.
        kills_ = lm->rewards.cashPerKill > 0 ? lm->killCash / lm->rewards.cashPerKill : 0;
        headshots_ = lm->rewards.cashPerHeadshot > 0 ? lm->headshotCash / lm->rewards.cashPerHeadshot : 0;
    }
    if (!concluded_) return;
    // The result screen: read it a moment, then Next or Retry (or end the run).
    LevelClearScreen* clear = scan_.clear;
    LevelFailScreen* fail = scan_.fail;
    if (!clear && !fail) return;
    const double real = w.clock().realtimeSinceStartup;
    // Negative means no result screen seen yet. Real time is used so the wait does not depend on
    // the game's time scale.
    if (screenSince_ < 0) screenSince_ = real;
    if (!reported_) {
        reported_ = true;
        report(clear != nullptr, clear ? conclusionWords(LevelManager::LevelConclusion::BOMB_DEFUSED) : failReason(*fail));
        if (missionsPlayed() >= options_.missions) w.requestQuit(0);
    }
    if (real - screenSince_ < kReadScreen || missionsPlayed() >= options_.missions) return;
    idleFrames_ = 0;
    tap(w, clear ? child(&clear->gameObject(), "Panel/NextBtn") : child(&fail->gameObject(), "Panel/RetryBtn"));
}

// The limit is tested before acting, so a limit of 0 quits on the first frame.
void Bot::beforeFrame(engine::World& w) {
    fingers_->beginFrame(w);
    scan_.take(w);
    if (tapCooldown_ > 0) --tapCooldown_;
    if (missionsPlayed() >= options_.missions) {
        w.requestQuit(0);
        return;
    }
    follow(w);
    if (concluded_) {
        // The Tap finger is not among those lifted, because follow() may just have put it down on
        // the result screen's button; the same holds for screens() below.
        fingers_->lift(w, Fingers::Stick);
        fingers_->lift(w, Fingers::Look);
        fingers_->lift(w, Fingers::Fire);
        fingers_->lift(w, Fingers::Defuse);
    } else if (screens(w)) {
        fingers_->lift(w, Fingers::Stick);
        fingers_->lift(w, Fingers::Look);
        fingers_->lift(w, Fingers::Fire);
        fingers_->lift(w, Fingers::Defuse);
    } else if (player_->play(w, *fingers_, scan_)) {
        idleFrames_ = 0;
    }
    // Reset when play starts, while a result screen is being tapped and on each frame BotPlayer
    // plays. Waiting on a dialog does not reset it, so one that will not close ends the run with
    // code 4.
    if (++idleFrames_ > kStuckFrames) {
        std::fprintf(stderr, "towndefuse: the bot found nothing to do in '%s' for five minutes; it stops\n",
                     w.activeScene().c_str());
        w.requestQuit(4);
    }
}

}  // namespace game
