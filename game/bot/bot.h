#pragma once
// The bot: plays the game the way a player does, through the input state alone. Between two
// frames it looks at the screen and the scene (where the buttons are, where the bomb is, which
// soldiers are in sight, its hit points and rounds on the HUD, the walking mesh) and puts its
// fingers down, moves and lifts them: on the movement stick, on a free part of the screen to
// look, on the fire, reload and defuse buttons, and on the menus' and screens' buttons. It never
// calls the game to act, so a run of the bot recorded with --record replays without it.
//
// From the main menu it starts a mission with Play (taking the consent panel and any advice
// first), answers the briefing, walks the walking mesh to the bomb with the view along the way,
// fights the soldiers it sees, backs into cover when hurt or out of rounds, reloads, and holds
// the defuse button at the bomb; on the result screen it takes Next (cleared) or Retry (failed).
// After each mission it prints one line:
//   mission 3: cleared, bomb defused, 47.9 s, kills 5, headshots 1, damage 62
// (damage: hit points lost to the soldiers' shots and blows)
// (with `stats`, the heap, the scene objects and the running routines follow, as measured at
// the start of that mission's play). After `missions` missions it ends the run.
//
// The skill sets how quickly it reacts to a soldier coming into sight, how far off its aim
// wanders, how fast it turns, where it aims, and when it looks for cover.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/bot/scene_scan.h"

namespace game {

struct BotSkill {
    float reactionTime = 0.5f;  // seconds from a soldier coming into sight to turning onto it
    float aimError = 3;         // degrees: the spread of where it aims around the point it wants
    float turnSpeed = 200;      // degrees a second the view turns at most
    float headAim = 0;          // 0 aims at the chest, 1 at the head
    float coverHitPoints = 45;  // below these hit points it backs into cover while fighting
    float sightRange = 45;      // metres it notices soldiers at

    // "newcomer", "average" or "expert"; empty when the name is none of them.
    static std::optional<BotSkill> Named(const std::string& name);
};

struct BotOptions {
    BotSkill skill;
    int missions = 1;      // missions to play before ending the run
    bool stats = false;    // memory, objects and routines on every mission's line
    uint64_t seed = 1;     // of the bot's own choices (its aim wander), apart from the game's
    std::ostream* out = nullptr;  // where the mission lines go (null: standard output)
};

// One mission as the bot played it.
struct BotMission {
    int number = 0;
    bool cleared = false;
    std::string reason;  // "bomb defused", "player died", "bomb exploded", "out of ammo"
    float seconds = 0;   // of game time from the moment it could play to the conclusion
    int kills = 0, headshots = 0;
    int damage = 0;      // hit points lost to attackers (the soldiers), rounded down
};

class BotPlayer;
class Fingers;

class Bot {
public:
    explicit Bot(const BotOptions& options);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Looks and acts for the next frame (the runtime calls it before each frame).
    void beforeFrame(engine::World& w);

    int missionsPlayed() const { return int(missions_.size()); }
    const std::vector<BotMission>& missions() const { return missions_; }

private:
    // The menus, dialogs and screens in the way of play; true when it dealt with one.
    bool screens(engine::World& w);
    bool tap(engine::World& w, engine::GameObject* element);
    void follow(engine::World& w);  // the mission's start, conclusion and result screen
    void report(bool cleared, const std::string& reason);

    BotOptions options_;
    SceneScan scan_;  // taken at the start of each frame's look
    std::unique_ptr<Fingers> fingers_;
    std::unique_ptr<BotPlayer> player_;
    std::vector<BotMission> missions_;
    int tapCooldown_ = 0;  // frames before the next tap on a menu or screen
    int idleFrames_ = 0;   // frames in which nothing moved on (a run stuck there ends)
    // The mission being played.
    uint64_t missionId_ = 0;  // its manager's id (index and generation)
    bool started_ = false;
    bool concluded_ = false;
    bool reported_ = false;
    int missionNumber_ = 0;
    float startTime_ = 0, endTime_ = 0;
    int kills_ = 0, headshots_ = 0, damage_ = 0;
    double screenSince_ = -1;  // real time the result screen came up
    std::string statsLine_;    // measured when the mission's play began
};

}  // namespace game
