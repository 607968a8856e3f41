// The bomb's side of a mission: the countdown and its warning, the defusal with its
// interruptions, and the height hint.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_source.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/minimap.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/sprite.h"
#include "game/explosives/bomb.h"
#include "tests/game/mission/mission_fixture.h"

namespace {

using engine::Vec3;
using mission_test::Conclusion;
using mission_test::Mission;

// Counts the one-shot sounds of `clip` played so far (each is its own short-lived object).
struct OneShots {
    std::set<uint64_t> seen;
    void look(Mission& m, const std::shared_ptr<engine::AudioClip>& clip) {
        for (engine::AudioSource* s : m.s.h.world().findComponents<engine::AudioSource>())
            if (s->destroysWhenDone() && s->clip == clip) {
                const engine::Id id = engine::Handle<engine::AudioSource>(s).id();
                seen.insert(uint64_t(id.index) << 32 | id.generation);
            }
    }
    size_t count() const { return seen.size(); }
};

bool defusing(Mission& m) { return m.lm->isRoutineRunning(m.lm->bombDefuseCo); }

// Frames from the press to the end of a defusal of `seconds`, measured in a mission of its own.
int framesToDefuse(float seconds) {
    Mission m;
    m.manager["timeRequiredToDefuseBomb"] = seconds;
    m.start();
    m.pressDefuse();
    int frames = 0;
    while (defusing(m) && frames < 10000) {
        m.s.h.step(1);
        ++frames;
    }
    return frames;
}

TEST(BombCountdown, TheWarningStartsBelowItsTimeAndTheBombExplodesAtZero) {
    Mission m;
    m.manager["maxTimeForBombExplosion"] = 12.01;  // 10.01 s left after 120 frames, 9.99 after 121
    m.manager["minTimeForBombExplosion"] = 12.01;
    m.prefs().setInt("StartPopupShown", 1);
    m.build();
    m.record();
    m.stepToCountdown();
    engine::AudioSource* warning = m.lm->timerAudioSource.get();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->clip, m.lm->bombSite.bombTimerSound);
    EXPECT_EQ(m.timerShown(), "12");
    m.s.h.step(120);
    EXPECT_FALSE(warning->isPlaying());
    EXPECT_EQ(m.timerShown(), "10");
    m.s.h.step(1);  // the first frame with fewer than 10 s left
    EXPECT_TRUE(warning->isPlaying());
    while (m.lm->isRoutineRunning(m.lm->bombTimerCo)) m.s.h.step(1);
    EXPECT_EQ(m.timerShown(), "0");
    EXPECT_FALSE(warning->isPlaying());
    EXPECT_EQ(m.failed, std::vector<Conclusion>{Conclusion::BOMB_EXPLODED});
    EXPECT_FALSE(m.lm->bomb->body->component<engine::MeshRenderer>()->enabled());  // blown up
}

// The warning is started once, when the countdown passes its time, and then plays to its end:
// a short warning clip has finished a second later while the countdown still runs.
TEST(BombCountdown, TheWarningStartsOnceAndPlaysToItsEnd) {
    Mission m;
    m.manager["maxTimeForBombExplosion"] = 12.01;
    m.manager["minTimeForBombExplosion"] = 12.01;
    m.prefs().setInt("StartPopupShown", 1);
    m.build();
    m.stepToCountdown();
    engine::AudioSource* warning = m.lm->timerAudioSource.get();
    ASSERT_TRUE(warning);
    warning->clip = engine::AudioClip::tone(440, 0.5f);
    m.s.h.step(121);  // fewer than 10 s left: it starts
    EXPECT_TRUE(warning->isPlaying());
    m.s.h.stepSeconds(1);
    EXPECT_TRUE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
    EXPECT_FALSE(warning->isPlaying()) << "started again after it began";
}

TEST(BombCountdown, APausedGameHoldsTheCountdownTheDefusalAndTheTicks) {
    Mission m;
    m.manager["timeRequiredToDefuseBomb"] = 5.0;
    m.manager["bombDefuseTickSoundInterval"] = 0.1;
    m.start();
    m.pressDefuse();
    m.s.h.step(10);
    m.s.h.world().clock().timeScale = 0;
    m.s.h.step(1);
    const std::string timer = m.timerShown();
    const float progress = m.progress();
    OneShots ticks;
    m.s.h.step(1);
    ticks.look(m, m.lm->defusal.bombDefuseTickSound);
    const size_t before = ticks.count();
    for (int i = 0; i < 60; ++i) {
        m.s.h.step(1);
        ticks.look(m, m.lm->defusal.bombDefuseTickSound);
    }
    EXPECT_EQ(m.timerShown(), timer);
    EXPECT_EQ(m.progress(), progress);
    EXPECT_EQ(ticks.count(), before);
    EXPECT_TRUE(defusing(m));
}

TEST(BombDefusal, HoldingTheButtonLongEnoughDefusesTheBombWithTicksAndClearsTheMission) {
    Mission m;
    m.start();
    m.record();
    OneShots ticks, success;
    m.pressDefuse();
    EXPECT_EQ(m.progress(), 0);
    EXPECT_TRUE(m.input()->crouchHold);
    EXPECT_TRUE(m.input()->lookLocked);
    while (defusing(m)) {
        m.s.h.step(1);
        ticks.look(m, m.lm->defusal.bombDefuseTickSound);
        success.look(m, m.lm->defusal.bombDefuseSuccessSound);
    }
    EXPECT_EQ(m.progress(), 1);
    EXPECT_EQ(ticks.count(), 4u);  // every 0.25 s of the 1 s hold, the first once one has passed
    EXPECT_EQ(success.count(), 1u);
    EXPECT_FALSE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
    EXPECT_FALSE(m.defuseButtonShown());
    EXPECT_EQ(m.cleared, std::vector<Conclusion>{Conclusion::BOMB_DEFUSED});
}

TEST(BombDefusal, ReleasingOneFrameBeforeTheEndDiscardsTheAttempt) {
    const int frames = framesToDefuse(1.0f);
    ASSERT_GT(frames, 30);
    Mission m;
    m.start();
    m.pressDefuse();
    m.s.h.step(frames - 1);
    ASSERT_TRUE(defusing(m));
    const float almost = m.progress();
    EXPECT_GT(almost, 0.9f);
    m.releaseDefuse();
    EXPECT_FALSE(defusing(m));
    EXPECT_FALSE(m.input()->crouchHold);
    EXPECT_FALSE(m.input()->lookLocked);
    m.s.h.step(5);
    EXPECT_FALSE(m.lm->missionConcluded);
    EXPECT_EQ(m.progress(), almost);  // the bar keeps its last value until the next press
    m.pressDefuse();
    EXPECT_EQ(m.progress(), 0);
    m.s.h.step(frames - 1);
    EXPECT_TRUE(defusing(m));  // a whole hold again, not the rest of the first
    m.s.h.step(2);
    EXPECT_TRUE(m.lm->missionConcluded);
}

TEST(BombDefusal, AHitCancelsItAndThePlayerStandsUpAndLooksAgain) {
    Mission m;
    m.manager["timeRequiredToDefuseBomb"] = 5.0;
    m.start();
    game::FPSRigidBodyWalker* walker = m.walker();
    engine::CapsuleCollider* capsule = walker->capsule.get();
    ASSERT_TRUE(capsule);
    m.pressDefuse();
    m.s.h.step(10);
    EXPECT_TRUE(walker->crouched);
    EXPECT_FLOAT_EQ(capsule->height(), walker->crouchHeight);
    EXPECT_FALSE(m.hudPartsShown());

    m.player->ApplyDamage(10);
    EXPECT_FALSE(defusing(m));
    EXPECT_FALSE(m.input()->crouchHold);
    EXPECT_FALSE(m.input()->lookLocked);
    EXPECT_FALSE(m.defuseInfoShown());
    EXPECT_TRUE(m.hudPartsShown());  // the HUD parts hidden while defusing are back
    m.s.h.step(2);
    // Up through the walker: the capsule is standing height again, not only the flag.
    EXPECT_FALSE(walker->crouched);
    EXPECT_FLOAT_EQ(capsule->height(), walker->standHeight);
    m.s.h.stepSeconds(6);
    EXPECT_FALSE(m.lm->missionConcluded);
}

TEST(BombDefusal, OneAtATimeAndNoneForTheDeadOrAfterTheEnd) {
    Mission m;
    m.manager["timeRequiredToDefuseBomb"] = 5.0;
    m.start();
    m.pressDefuse();
    m.s.h.step(30);
    const engine::RoutineHandle first = m.lm->bombDefuseCo;
    const float progress = m.progress();
    m.pressDefuse();  // a second finger
    EXPECT_EQ(m.lm->bombDefuseCo, first);
    m.s.h.step(1);
    EXPECT_GT(m.progress(), progress);
    m.releaseDefuse();
    EXPECT_FALSE(defusing(m));

    m.showDefuseButton();
    m.player->ApplyDamage(1000);
    EXPECT_TRUE(m.player->isDead);
    EXPECT_FALSE(m.defuseButtonShown());  // a dead player's button goes
    m.pressDefuse();
    EXPECT_FALSE(defusing(m));
    m.s.h.stepSeconds(6);
    EXPECT_FALSE(defusing(m));
}

// Dying while holding DEFUSE, by a hit or otherwise (the console's Die): the defusal stops there
// (no progress, no success sound, however long the button stays held), the mission fails by
// the death, and the countdown runs on.
TEST(BombDefusal, DyingWhileHoldingDefuseStopsItAndTheCountdownRunsOn) {
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "killed by a hit" : "died without a hit");
        Mission m;
        m.manager["timeRequiredToDefuseBomb"] = 2.0;
        m.manager["maxTimeForBombExplosion"] = 30.0;
        m.manager["minTimeForBombExplosion"] = 30.0;
        m.start();
        m.record();
        OneShots success;
        m.showDefuseButton();
        m.pressDefuse();
        m.s.h.stepSeconds(1);
        ASSERT_TRUE(defusing(m));
        const float progress = m.progress();
        if (hit) m.player->ApplyDamage(100000);
        else m.player->Die();
        ASSERT_TRUE(m.player->isDead);
        const std::string timer = m.timerShown();
        for (int i = 0; i < 90; ++i) {  // the button still held, past the time a defusal takes
            m.s.h.step(1);
            success.look(m, m.lm->defusal.bombDefuseSuccessSound);
        }
        EXPECT_FALSE(defusing(m));
        EXPECT_EQ(success.count(), 0u);
        EXPECT_FLOAT_EQ(m.progress(), progress);
        EXPECT_TRUE(m.cleared.empty());
        EXPECT_EQ(m.failed, std::vector<Conclusion>{Conclusion::PLAYER_DIED});
        EXPECT_TRUE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
        EXPECT_NE(m.timerShown(), timer) << "the countdown stopped";
    }
}

TEST(BombDefusal, TheCountdownEndingDuringADefusalFailsTheMissionForGood) {
    Mission m;
    m.manager["maxTimeForBombExplosion"] = 3.0;
    m.manager["minTimeForBombExplosion"] = 3.0;
    m.manager["timeRequiredToDefuseBomb"] = 4.0;
    m.prefs().setInt("CurrentLevel", 3);
    m.start();
    m.record();
    OneShots success;
    m.showDefuseButton();
    m.pressDefuse();
    while (defusing(m)) {
        m.s.h.step(1);
        success.look(m, m.lm->defusal.bombDefuseSuccessSound);
    }
    // The bomb went off at 3 s; the defusal still ran to its end (the player is out of reach).
    EXPECT_FALSE(m.player->isDead);
    EXPECT_EQ(success.count(), 1u);
    EXPECT_FALSE(m.defuseButtonShown());
    EXPECT_TRUE(m.cleared.empty());
    EXPECT_EQ(m.failed, std::vector<Conclusion>{Conclusion::BOMB_EXPLODED});
    m.s.h.stepSeconds(2);
    EXPECT_EQ(m.prefs().getInt("CurrentLevel"), 3);
    ASSERT_TRUE(m.named("LevelFailScreen"));
}

class BombHeight : public ::testing::Test {
protected:
    void SetUp() override {
        m.manager["maxTimeForBombExplosion"] = 600.0;
        m.manager["minTimeForBombExplosion"] = 600.0;
        m.start();
        // Exact heights: the player held where put, the bomb's body at the bomb's own origin.
        m.player->component<engine::Rigidbody>()->setIsKinematic(true);
        engine::Transform& body = m.lm->bomb->body->transform();
        body.setLocalPosition({0, 0, 0});
        body.parent()->setLocalPosition({0, 0, 0});
    }
    // The hint once the bomb's body is `d` metres above the player.
    std::string hintAt(float d) {
        m.player->transform().setPosition({0, 1, 0});
        m.lm->bomb->transform().setPosition({0, 1 + d, 30});
        m.s.h.stepSeconds(0.6f);
        EXPECT_FLOAT_EQ(m.lm->bomb->body->transform().position().y - m.player->transform().position().y, d);
        return m.heightText();
    }
    Mission m;
};

TEST_F(BombHeight, TheHintTellsAboveBelowOrOnTheLevelByTheThreshold) {
    struct Case {
        float d;
        const char* text;
        const char* icon;
    } cases[] = {{2.0f, "Bomb above your level", "Pictures/Minimap/BombAbove"},
                 {1.9f, "Bomb on your level", "Pictures/Minimap/Bomb"},
                 {-2.0f, "Bomb below your level", "Pictures/Minimap/BombBelow"},
                 {-1.9f, "Bomb on your level", "Pictures/Minimap/Bomb"},
                 {7.0f, "Bomb above your level", "Pictures/Minimap/BombAbove"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(hintAt(c.d), c.text);
        EXPECT_EQ(m.lm->miniMapBombItem->desc.icon->resourcePath(), c.icon);
    }
}

TEST(BombHeightOff, WithoutItTheHintNeverRuns) {
    Mission m;
    m.manager["bombHeightMatters"] = false;
    m.start();
    m.lm->bomb->transform().setPosition({0, 10, 30});
    m.s.h.stepSeconds(2);
    EXPECT_EQ(m.heightText(), "");
    EXPECT_EQ(m.lm->miniMapBombItem->desc.icon, m.lm->bombSite.bombIcon);
}

}  // namespace
