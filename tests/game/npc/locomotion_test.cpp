// Locomotion: speed to animation state and footstep period, the idle pose after shots,
// footsteps, and the model yaw of a separate model.
#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/npc/npc_attack.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// The name is what a LegacyAnimation state is looked up by, as in la.state("Fire") further down.
std::shared_ptr<engine::AnimClip> clip(const char* name) {
    auto c = std::make_shared<engine::AnimClip>();
    c->name = name;
    c->length = 0.5f;
    return c;
}

// A spawned NPC (no behaviour of its own) on the mesh, with a destination 20 m away or none.
struct Walker : NpcWorld {
    game::AI* ai = nullptr;
    // `more` runs while the NPC is still inactive, after `spawned` is set, so clips and components
    // it adds are in place before the AI is enabled.
    Walker(bool mecanim, const std::function<void(game::AI&)>& more = {}) {
        arena();
        ai = &spawnNpc({0, 0, 0}, std::string("\"walkSpeed\": 1, \"walkStepTime\": 0.5, \"runStepTime\": 0.3, \"useMecanim\": ") +
                                      (mecanim ? "true" : "false"),
                       0, "", [&](game::AI& a) {
                           a.spawned = true;
                           if (more) more(a);
                       });
        h.step(2);
    }
    // SetSpeed reads whether the agent has a path, so tests call this first; the frames stepped
    // here let the path exist before they go on.
    void headFor(bool path) {
        if (path) ai->agent->setDestination({0, 0, 20});
        else ai->agent->resetPath();
        h.step(2);  // the crowd plans it
    }
    engine::Animator& animator() { return *ai->AnimatorComponent; }
};

TEST(NpcLocomotion, SpeedSelectsRunWalkOrStandOnlyWithAPath) {
    struct Case {
        float speed;
        bool path;
        const char* state;
        float interval;
    };
    // With walkSpeed 1, a speed of exactly 1 still walks and 3 runs. Without a path even 3 counts
    // as standing, and standing gives a step interval of -1.
    const Case cases[] = {{3, true, "Run", 0.3f}, {1, true, "Walk", 0.5f}, {0.5f, true, "Walk", 0.5f},
                          {3, false, "Idle", -1}, {0, true, "Idle", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.path ? " with a path" : " without"));
        // A new world for each case, so no animator flag is left over from the case before.
        Walker w(true);
        w.headFor(c.path);
        ASSERT_EQ(w.ai->agent->hasPath(), c.path);
        w.ai->SetSpeed(c.speed);
        // Checks all three flags, so a state that stays set beside the expected one fails too.
        for (const char* p : {"Idle", "Walk", "Run"}) EXPECT_EQ(w.animator().getBool(p), std::string(p) == c.state) << p;
        EXPECT_FALSE(w.animator().getBool("Attacking"));
        EXPECT_FLOAT_EQ(w.ai->stepInterval, c.interval);
    }
}

TEST(NpcLocomotion, LegacyClipsAreCrossFadedByName) {
    Walker w(false, [](game::AI& a) {
        a.gameObject().addComponent<engine::LegacyAnimation>();
        a.body.idleAnim = clip("Stand");
        a.body.walkAnim = clip("Stroll");
        a.body.runAnim = clip("Dash");
        a.body.shootAnim = clip("Fire");
    });
    engine::LegacyAnimation& la = *w.ai->AnimationComponent;
    ASSERT_NE(la.state("Fire"), nullptr);
    // The test sets neither the wrap mode nor the layer: both come from the AI's own setup of its
    // body clips.
    EXPECT_EQ(la.state("Fire")->wrapMode, engine::WrapMode::Once);
    EXPECT_EQ(la.state("Stroll")->layer, -1);
    w.headFor(true);
    w.ai->SetSpeed(3);
    // Half a second lets the cross-fade end, so the clip faded out no longer counts as playing.
    w.h.stepSeconds(0.5f);
    EXPECT_TRUE(la.isPlaying("Dash"));
    EXPECT_FALSE(la.isPlaying("Stand"));
    w.ai->SetSpeed(1);
    w.h.stepSeconds(0.5f);
    EXPECT_TRUE(la.isPlaying("Stroll"));
    EXPECT_FALSE(la.isPlaying("Dash"));
}

TEST(NpcLocomotion, AStandingNpcShowsIdleOnlyOnceItsLastShotIsTwoSecondsOld) {
    Walker w(true);
    w.ai->startRoutine(w.ai->Shoot());
    w.h.step(1);
    EXPECT_TRUE(w.animator().getBool("Attacking"));
    w.ai->SetSpeed(0);
    EXPECT_FALSE(w.animator().getBool("Idle"));  // mid-cycle: the shooting pose stays
    ASSERT_TRUE(w.stepUntil(3, [&] { return w.ai->attackFinished; }));
    w.ai->SetSpeed(0);
    // attackTime lies 2 s after the shot, and the cycle may end on either side of it, so the
    // expected value is computed rather than fixed.
    EXPECT_EQ(w.animator().getBool("Idle"), w.now() > w.ai->attackTime);
    // The limit of 2.5 s is longer than the 2 s hold, so running out of time means a failure.
    ASSERT_TRUE(w.stepUntil(2.5f, [&] { return w.now() > w.ai->attackTime; }));
    w.ai->SetSpeed(0);
    EXPECT_TRUE(w.animator().getBool("Idle"));
    EXPECT_FALSE(w.animator().getBool("Attacking"));
}

// After a shot a standing soldier holds still for 2 s: it neither walks back to its post nor
// takes the idle pose until 2 s after the shot, then it does (walks when away from its post,
// idles when at it).
TEST(NpcLocomotion, AfterAShotASoldierHoldsTwoSecondsThenWalksOrIdles) {
    for (bool awayFromPost : {true, false}) {
        SCOPED_TRACE(awayFromPost ? "away from its post" : "at its post");
        NpcWorld w;
        w.arena();
        game::AI& ai = w.spawnNpc({0, 0, 0}, R"("standWatch": true, "useMecanim": true, "shotDuration": 0, "randShotDelay": 0)");
        w.h.stepSeconds(2);  // at its post, halted
        game::NPCAttack& gun = *ai.NPCAttackComponent;
        // A change of shootStartTime marks the frame of the shot; the 2 s are measured from there
        // and not from the start of the routine.
        const float before = gun.shootStartTime;
        ai.startRoutine(ai.Shoot());
        ASSERT_TRUE(w.stepUntil(1, [&] { return gun.shootStartTime != before; }));
        const float shot = w.now();
        // Moving the post 15 m off, and not the soldier, leaves its position untouched, so any
        // movement measured later is its own walking.
        if (awayFromPost) ai.startPosition = {0, 0, 15};
        const Vec3 at = ai.transform().position();
        // Stops 0.1 s short of the 2 s, so the two checks below still fall inside the hold.
        ASSERT_TRUE(w.stepUntil(1.9f, [&] { return w.now() >= shot + 1.9f; }));
        EXPECT_LT(engine::math::distance(ai.transform().position(), at), 0.01f) << "moved within 2 s of its shot";
        EXPECT_FALSE(ai.AnimatorComponent->getBool("Idle")) << "idled within 2 s of its shot";
        w.h.stepSeconds(1);  // past the 2 s, and a decision (every 0.3 s) later
        // One comparison serves both cases: away from its post it must have moved more than 0.3 m,
        // at its post it must not have.
        EXPECT_EQ(engine::math::distance(ai.transform().position(), at) > 0.3f, awayFromPost);
        EXPECT_EQ(ai.AnimatorComponent->getBool("Idle"), !awayFromPost);
    }
}

TEST(NpcLocomotion, FootstepsPlayOnlyWhileMovingAndOnlyWithClips) {
    for (bool clips : {true, false}) {
        SCOPED_TRACE(clips);
        auto step = engine::AudioClip::tone(120, 0.05f);
        Walker w(true, [&](game::AI& a) {
            if (clips) a.body.footSteps = {step};
        });
        // Called by hand because `spawned` was set beforehand, which keeps the NPC from starting
        // its behaviour itself.
        w.ai->SpawnNPC();  // the footstep routine
        int plays = 0;
        // Counts frames on which the step clip sounds, not footsteps: at 60 frames a second a 0.05
        // s tone can count about three times.
        auto count = [&](float seconds) {
            for (int i = 0; i < int(seconds * 60); ++i) {
                w.h.step(1);
                plays += w.ai->footstepsFx->isPlaying() && w.ai->footstepsFx->clip == step;
            }
        };
        // One second is longer than either step time, so a footstep routine that ignored standing
        // would be heard here.
        count(1);
        EXPECT_EQ(plays, 0);  // standing
        w.ai->GoToPosition({0, 0, 15}, false);
        count(2);
        // Holds without clips as well, which shows that the silence in that case comes from the
        // missing clips and not from standing still.
        EXPECT_FLOAT_EQ(w.ai->stepInterval, 0.5f);  // walking
        EXPECT_EQ(plays > 0, clips);
    }
}

TEST(NpcLocomotion, ASeparateModelTurnsToItsMovingYawWhileMoving) {
    Walker w(true, [](game::AI& a) {
        engine::GameObject& model = a.world().createObject("Model", &a.transform());
        a.body.objectWithAnims = &model.transform();
        a.body.idleYaw = 0;
        a.body.movingYaw = 30;
    });
    // Started by hand, since this NPC runs no behaviour that would start it.
    w.ai->startRoutine(w.ai->UpdateModelYaw());
    w.headFor(true);
    w.ai->SetSpeed(3);
    w.h.step(6);  // 0.1 s at 180 degrees a second
    // 0.1 s x 180 = 18 degrees; one frame turns 3 degrees, so the tolerance allows for a routine
    // that is one frame early or late.
    EXPECT_NEAR(w.ai->yawAmt, 18, 3.5f);
    // The full 30 degrees take about 0.17 s, so after another 0.5 s the yaw must have stopped at
    // movingYaw without overshooting.
    w.h.stepSeconds(0.5f);
    EXPECT_NEAR(w.ai->yawAmt, 30, 1e-3f);
    // yawAmt is only the running value; this checks that it reaches the model's local rotation.
    EXPECT_NEAR(engine::math::eulerAngles(w.ai->body.objectWithAnims->localRotation()).y, 30, 0.01f);
    // Standing makes idleYaw the goal again, and the way back takes the same 0.17 s.
    w.ai->SetSpeed(0);
    w.h.stepSeconds(0.5f);
    EXPECT_NEAR(w.ai->yawAmt, 0, 1e-3f);
}

}  // namespace
