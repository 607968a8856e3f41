// The training range has no mission around it: a player who dies there sees a notice and, a few
// seconds later, the range starts again with a fresh player and fresh props.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/explosives/explosive_object.h"
#include "game/player/fps_player.h"
#include "game/training/training_range.h"
#include "tests/scenario/game_scene.h"

namespace {

TEST(TrainingScenario, DeathRestartsTheRangeAfterAFewSeconds) {
    scenario::GameScene scene;
    engine::World& w = scene.h.world();
    ASSERT_TRUE(scene.h.loadScene("Training"));
    scene.h.step(10);
    auto* range = w.findComponent<game::TrainingRange>();
    ASSERT_NE(range, nullptr);
    engine::GameObject* notice = range->notice.get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());
    engine::Handle<game::FPSPlayer> player = w.findComponent<game::FPSPlayer>();
    ASSERT_TRUE(player);
    engine::Handle<engine::GameObject> barrel = w.find("Barrel 1");
    barrel->component<game::ExplosiveObject>()->detonated = true;  // a used prop

    player->ApplyDamage(500);
    ASSERT_TRUE(player->isDead);
    scene.h.stepSeconds(range->restartDelay - 0.2f);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_TRUE(player);  // not yet
    EXPECT_EQ(w.activeScene(), "Training");

    scene.h.stepSeconds(0.4f);
    EXPECT_FALSE(player);  // the old range is gone
    auto* fresh = w.findComponent<game::FPSPlayer>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isDead);
    EXPECT_FLOAT_EQ(fresh->hitPoints, 100);
    EXPECT_FALSE(w.find("Barrel 1")->component<game::ExplosiveObject>()->detonated);
    auto* again = w.findComponent<game::TrainingRange>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->restartPending);
    EXPECT_FALSE(again->notice->activeSelf());

    // The fresh range restarts again on the next death.
    fresh->ApplyDamage(500);
    scene.h.stepSeconds(again->restartDelay + 0.2f);
    auto* third = w.findComponent<game::FPSPlayer>();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->isDead);
}

}  // namespace
