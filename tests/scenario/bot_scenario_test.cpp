// The bot plays the game from the main menu through the input alone: Play, the mission, the
// result screen's Next or Retry, one line per mission. (That it acts through the input alone is
// shown by the recorded bot mission that replays without it: tests/engine/runtime.)
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "engine/core/random.h"
#include "game/bot/bot.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "tests/scenario/shell_scene.h"

namespace {

struct BotRun {
    std::vector<game::BotMission> missions;
    std::string lines;
    int next = 0;  // the number of the mission that came up after the first one
};

// Seeds the game, starts it at the main menu and lets the bot play `missions` missions (a few
// minutes of game time at most), or only until the next mission is set up after the first.
// `meddle` runs after every frame (the test's own hand in the game).
BotRun play(uint64_t seed, int missions, bool untilTheNext, const std::function<void(engine::World&)>& meddle = {}) {
    engine::Random::seed(seed);
    scenario::ShellScene s;
    EXPECT_TRUE(s.loaded);
    std::ostringstream out;
    game::BotOptions o;
    o.skill = *game::BotSkill::Named("newcomer");
    o.missions = missions;
    o.seed = seed;
    o.out = &out;
    game::Bot bot(o);
    engine::World& w = s.world();
    engine::Id first{};
    int next = 0;
    for (int frame = 0; frame < 60 * 60 * 4 && !w.quitRequested() && !next; ++frame) {
        bot.beforeFrame(w);
        if (!w.quitRequested()) s.h.step(1);
        if (meddle) meddle(w);
        const game::LevelManager* lm = w.findComponent<game::LevelManager>();
        if (lm && bot.missions().empty()) first = lm->id();
        if (untilTheNext && lm && !bot.missions().empty() && lm->id() != first) next = lm->currentLvl;
    }
    return {bot.missions(), out.str(), next};
}

TEST(BotScenario, ClearsTheFirstMissionFromTheMenuAndGoesOnWithNext) {
    const BotRun r = play(3, 2, true);
    ASSERT_EQ(r.missions.size(), 1u) << r.lines;
    EXPECT_EQ(r.missions[0].number, 1);
    EXPECT_TRUE(r.missions[0].cleared) << r.lines;
    EXPECT_EQ(r.missions[0].reason, "bomb defused");
    EXPECT_GT(r.missions[0].seconds, 10.f);  // the defusal alone takes longer than that
    EXPECT_EQ(r.next, 2) << "Next on the clear screen sets the next mission up";
    EXPECT_TRUE(std::regex_match(r.lines, std::regex("mission 1: cleared, bomb defused, [0-9]+\\.[0-9] s, kills [0-9]+, "
                                                   "headshots [0-9]+\n")))
        << r.lines;
}

TEST(BotScenario, AFailedMissionIsRetried) {
    // The player falls a few seconds into the mission, whatever the bot does.
    auto fall = [](engine::World& w) {
        const game::LevelManager* lm = w.findComponent<game::LevelManager>();
        game::FPSPlayer* p = lm ? lm->player.get() : nullptr;
        if (p && !p->isDead && lm->playerInput && lm->playerInput->enabled() && w.clock().timeScale > 0 &&
            w.clock().time > 8)
            p->ApplyDamage(1e6f);
    };
    const BotRun r = play(2, 2, true, fall);
    ASSERT_EQ(r.missions.size(), 1u) << r.lines;
    EXPECT_FALSE(r.missions[0].cleared) << r.lines;
    EXPECT_EQ(r.missions[0].reason, "player died") << r.lines;
    EXPECT_EQ(r.next, 1) << "Retry on the fail screen sets the same mission up again";
}

}  // namespace
