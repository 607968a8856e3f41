#pragma once
// BotPlayer: the bot inside a running mission (bot.h has the whole bot). Each frame it looks
// (its hit points and rounds on the HUD, the soldiers in sight, the defuse button, the bomb's
// place on the minimap) and decides, in this order of need:
//   defusing  holding the defuse button at the bomb; let go when a soldier comes into sight
//             near by (and press again once it is dealt with), or when a hit stopped the defusal
//   fighting  a soldier it has seen for its reaction time: stand, turn onto it (at most the
//             skill's turn speed, with its aim wandering by the skill's error) and hold fire
//             while the sights are on it; hurt below the skill's threshold it backs into the
//             nearest spot out of the soldiers' sight first
//   covering  out of sight of them: reload there, then go on
//   walking   along the walking mesh to the bomb, the view on the way ahead; rounds low and
//             nobody in sight, it reloads on the way
// Shots from a soldier out of view turn it towards the soldier, as a player turns to where
// the shots come from.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "game/bot/bot.h"

namespace game {

class AI;
class Fingers;
class FPSPlayer;
class LevelManager;

class BotPlayer {
public:
    BotPlayer(const BotSkill& skill, uint64_t seed);

    // One frame of play; false when there is nothing to play (no player, or no control yet).
    bool play(engine::World& w, Fingers& fingers, const SceneScan& scan);
    // A new mission: forgets what it saw and where it went.
    void reset();

private:
    struct Seen {
        engine::Handle<AI> ai;
        float since = -1;     // when it came into sight (-1: not in sight)
        float noticed = -10;  // when its shots turned the view towards it
        bool visible = false;
        engine::Vec3 aim{0.f};
        float distance = 0;
    };
    struct View {
        engine::Vec3 eye{0.f};
        engine::Vec3 forward{0.f};   // where the camera looks now
        engine::Vec3 intended{0.f};  // where the look is turning to (the camera follows it)
    };

    void see(const std::vector<AI*>& soldiers, const View& view, float now, bool hurt);
    Seen* pickTarget(float now);
    // Turns the view towards `point` at up to `speed` degrees a second; the angle left, degrees.
    float turnTo(engine::World& w, Fingers& fingers, const View& view, engine::Vec3 point, float speed);
    bool walkTo(engine::World& w, Fingers& fingers, const View& view, const engine::Vec3& feet, const engine::Vec3& goal,
                bool lookAhead);
    bool findCover(engine::World& w, const engine::Vec3& feet, engine::Vec3& out);
    bool hiddenFromAll(const engine::Vec3& point) const;
    void wander(float now);

    BotSkill skill_;
    std::mt19937_64 rng_;
    std::vector<Seen> seen_;
    engine::Handle<FPSPlayer> player_;
    float lastHitPoints_ = -1;
    // Aim wander: an offset in degrees (right, up), drawn again every little while.
    engine::Vec2 aimOffset_{0.f};
    float nextWander_ = 0;
    // The walk.
    std::vector<engine::Vec3> path_;
    size_t pathSeg_ = 0;
    float nextPlan_ = 0;
    engine::Vec3 plannedTo_{0.f};
    engine::Vec3 lastPlace_{0.f};
    float lastMoved_ = 0;
    float unstickUntil_ = -1;
    float unstickSide_ = 1;
    // Cover.
    bool covering_ = false;
    engine::Vec3 cover_{0.f};
    float coverUntil_ = 0;
    float nextCoverSearch_ = 0;
    // The defusal.
    int defuseFrames_ = 0;  // frames the defuse button has been held
    float defuseRetry_ = 0;
    float nextReload_ = 0;
};

}  // namespace game
