// The shipped soldier templates: what their parts are wired to, the pose each animator state
// shows, and the dead body's death animations.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/npc/body_joint.h"
#include "game/npc/location_damage.h"
#include "game/scenery/dead_body_anim_handler.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

// Loads the soldier templates as the game ships them and checks them from the inside out: wiring,
// poses, death clips, then whole exchanges with a player. This helper throws the loader's message
// when a template fails to load, which ends the test there instead of letting it go on with a null
// template. The pose test sets animator flags by hand in an inert arena, while the last two tests
// go through key input and damage, so they also cover the links between components. A renamed
// joint, clip or part in a template breaks these tests, because they look them up by name.
engine::GameObject& spawn(NpcWorld& w, const std::string& path, Vec3 at = {0, 0, 0}) {
    std::string err;
    auto t = engine::Resources::load<engine::Template>(path, &err);
    if (!t) throw std::runtime_error(err);
    return engine::instantiate(*t, at, engine::Quat(1, 0, 0, 0));
}

TEST(SoldierTemplate, PartsAreWiredToTheirSoldier) {
    for (const char* path : {"Templates/NPC/Soldier", "Templates/NPC/FriendlySoldier", "Templates/NPC/PatrolSoldier"}) {
        SCOPED_TRACE(path);
        NpcWorld w;
        w.arena();
        engine::GameObject& root = spawn(w, path);
        game::AI* ai = root.componentInChildren<game::AI>();
        ASSERT_NE(ai, nullptr);
        // An NPC marked as spawned waits for its spawner to start it, so a template with this set
        // would stand idle when placed straight into a scene.
        EXPECT_FALSE(ai->spawned);
        // The expected faction is derived from the path: only the second one contains "Friendly",
        // so the other two must be hostile.
        EXPECT_EQ(ai->role.factionNum, std::string(path).find("Friendly") != std::string::npos ? game::Faction::Friendly
                                                                                     : game::Faction::Hostile);
        // An assertion and not an expectation, because the lines below go through these handles.
        ASSERT_TRUE(ai->NPCAttackComponent && ai->CharacterDamageComponent && ai->agent);
        EXPECT_TRUE(ai->NPCAttackComponent->muzzleFlash);
        EXPECT_TRUE(ai->NPCAttackComponent->firesnd);
        EXPECT_TRUE(ai->CharacterDamageComponent->deadReplacement);
        EXPECT_FALSE(ai->body.footSteps.empty());
        // Every body part hurts this soldier; exactly one is a head.
        int heads = 0;
        std::set<std::string> parts;
        for (game::LocationDamage* ld : root.componentsInChildren<game::LocationDamage>(true)) {
            // A part wired to another AI, or to none, would still look right in the scene, but
            // hits on it would not reach this soldier.
            EXPECT_EQ(ld->AIComponent.get(), ai) << ld->gameObject().name();
            EXPECT_EQ(ld->gameObject().layer(), 13);
            EXPECT_NE(ld->component<engine::Collider>(), nullptr);
            // Converted to bool first, so each head part adds exactly one, whatever the type of
            // the field.
            heads += bool(ld->headShot);
            parts.insert(ld->gameObject().name());
        }
        EXPECT_EQ(heads, 1);
        // Compared as a set, so the order of the parts in the template does not matter.
        EXPECT_EQ(parts, (std::set<std::string>{"Head", "Torso", "Hips"}));  // head, body, legs
        // Each animator state has its clip.
        engine::Animator* animator = ai->AnimatorComponent.get();
        ASSERT_NE(animator, nullptr);
        // The clips are looked up on the animator's own object, so the two components have to sit
        // together.
        auto* clips = animator->component<engine::LegacyAnimation>();
        ASSERT_NE(clips, nullptr);
        // Walks the animator's own list of states, so a state added later without a clip fails
        // here and is named in the message.
        for (const std::string& state : animator->parameterStates) EXPECT_NE(clips->state(state), nullptr) << state;
        // The dead body: a death animation for both kinds of death.
        engine::GameObject& dead = engine::instantiate(*ai->CharacterDamageComponent->deadReplacement, {5, 0, 5},
                                                       engine::Quat(1, 0, 0, 0));
        auto* handler = dead.component<game::DeadBodyAnimHandler>();
        ASSERT_NE(handler, nullptr);
        EXPECT_TRUE(handler->simpleDeathAnim && handler->headshotDeathAnim);
        // The dead body has the same joint path down to the head as the living soldier.
        EXPECT_NE(dead.transform().find("Model/Hips/Torso/Head"), nullptr);
        // The body must not block movement or stop shots, so not even a child may carry a
        // collider.
        EXPECT_TRUE(dead.componentsInChildren<engine::Collider>(true).empty());
    }
}

// The pose follows the animator: the rifle comes up to aim, the legs swing when walking and
// running, and standing still they rest.
TEST(SoldierTemplate, EachAnimatorStateShowsItsPose) {
    NpcWorld w;
    w.arena("", false);  // inert: the test drives the animator
    engine::GameObject& root = spawn(w, "Templates/NPC/Soldier");
    game::AI* ai = root.component<game::AI>();
    engine::Animator& animator = *ai->AnimatorComponent;
    // The result of find is used unchecked, so a renamed joint crashes the test here; paths are
    // relative to "Model/".
    auto joint = [&](const char* path) { return root.transform().find(std::string("Model/") + path)->gameObject().component<game::BodyJoint>(); };
    game::BodyJoint* arm = joint("Hips/Torso/Arm R");
    game::BodyJoint* leg = joint("Hips/Leg L");
    // Clears all four flags before setting one, so the previous state cannot compete with the new
    // one, then gives the pose half a second to settle.
    auto show = [&](const char* state) {
        for (const char* p : {"Idle", "Walk", "Run", "Attacking"}) animator.setBool(p, false);
        animator.setBool(state, true);
        w.h.stepSeconds(0.5f);
    };
    // Measures the swing over 60 frames as highest minus lowest pitch: -15 to 12 gives 27. The
    // limits start reversed so that the first sample replaces both.
    auto legRange = [&] {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 60; ++i) {
            w.h.step(1);
            lo = std::min(lo, leg->pitch);
            hi = std::max(hi, leg->pitch);
        }
        return hi - lo;
    };
    show("Idle");
    // Taken while idle, as the baseline for the aiming check. A smaller pitch means a higher arm,
    // so a rest pitch of 0 would have to drop below -10.
    const float restArm = arm->pitch;
    EXPECT_LT(legRange(), 1);
    show("Attacking");
    EXPECT_LT(arm->pitch, restArm - 10);  // raised to aim
    show("Walk");
    const float walkSwing = legRange();
    EXPECT_GT(walkSwing, 20);
    show("Run");
    // Measured against this soldier's own walk: the walk must exceed 20, so the run must exceed
    // 30.
    EXPECT_GT(legRange(), walkSwing + 10);
    EXPECT_EQ(animator.currentState(), "Run");
}

TEST(DeadBodyAnimation, PlaysTheHeadshotOrThePlainDeathOrNothing) {
    struct Case {
        bool headshot, withHeadshotClip, withPlainClip;
        const char* plays;
    };
    // The third row is the fallback: a headshot without its own clip plays the plain death. In the
    // last row neither clip is left, so nothing may play.
    const Case cases[] = {{true, true, true, "DeathHeadshot"},
                          {false, true, true, "DeathSimple"},
                          {true, false, true, "DeathSimple"},
                          {true, false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plays) + (c.headshot ? " headshot" : " plain"));
        NpcWorld w;
        engine::GameObject& body = spawn(w, "Templates/NPC/SoldierDead");
        auto* handler = body.component<game::DeadBodyAnimHandler>();
        // Must come before SetDeathAnim, which chooses among the clips still present.
        if (!c.withHeadshotClip) handler->headshotDeathAnim.reset();
        if (!c.withPlainClip) handler->simpleDeathAnim.reset();
        // Read before the animation starts, for the case in which the hips must not move.
        const Vec3 hipsAt = body.transform().find("Model/Hips")->localPosition();
        handler->SetDeathAnim(c.headshot);
        w.h.stepSeconds(1.5f);
        auto* anim = body.component<engine::LegacyAnimation>();
        // Both clips are checked in every case, so playing the wrong one alongside the right one
        // fails too.
        for (const char* clip : {"DeathHeadshot", "DeathSimple"})
            EXPECT_EQ(anim->isPlaying(clip), std::string(clip) == c.plays) << clip;
        const float hipsNow = body.transform().find("Model/Hips")->localPosition().y;
        if (*c.plays) EXPECT_LT(hipsNow, 0.3f);  // on the ground
        else EXPECT_FLOAT_EQ(hipsNow, hipsAt.y);  // the template's pose
    }
}

}  // namespace

namespace {

// The player uses the friendly soldier in front of him: it answers and follows him.
TEST(SoldierTemplate, TheFriendlySoldierFollowsThePlayerWhoUsesIt) {
    NpcWorld w;
    w.arena();
    w.spawnPlayer({0, 0, 0});
    engine::GameObject& friendRoot = spawn(w, "Templates/NPC/FriendlySoldier", {0, 0, 1.6f});
    game::AI& mate = *friendRoot.component<game::AI>();
    w.h.stepSeconds(1);
    engine::Input& in = w.h.world().system<engine::Input>();
    // The use goes through the key and not through a direct CommandNPC call, so the player's side
    // of it is tested as well. The key stays down for two frames before its release is queued.
    in.queueKey("F", true);
    w.h.step(2);
    in.queueKey("F", false);
    w.h.step(1);
    ASSERT_TRUE(mate.route.followPlayer);
    EXPECT_TRUE(mate.vocalFx->isPlaying());  // "right behind you"
    // The player walks off; the soldier keeps up.
    w.playerBody().setPosition({0, 0.95f, -15});
    // The player is now about 16.6 m from where the soldier stood. Getting within 4 m in six
    // seconds takes more than 2 m/s on average, so a soldier that stays put or falls far behind
    // fails.
    w.h.stepSeconds(6);
    EXPECT_LT(engine::math::distance(mate.transform().position(), w.playerBody().position()), 4);
}

}  // namespace

namespace {

// Killed by the player in the body or in the head, the soldier leaves a dead body that plays
// the matching death.
TEST(SoldierTemplate, ItsDeadBodyPlaysThePlainOrTheHeadshotDeath) {
    for (bool head : {false, true}) {
        SCOPED_TRACE(head ? "head" : "body");
        NpcWorld w;
        w.arena();
        w.spawnPlayer({0, 0, 0});
        engine::GameObject& root = spawn(w, "Templates/NPC/Soldier", {0, 0, 8});
        w.h.step(2);
        auto* part = root.transform().find(head ? "Model/Hips/Torso/Head" : "Model/Hips/Torso")->gameObject().component<game::LocationDamage>();
        ASSERT_NE(part, nullptr);
        // The damage goes to the part that was hit and not to the soldier's health directly, since
        // the part decides whether it counts as a headshot. The 200 points have to kill in one
        // hit.
        part->ApplyDamage({200, {0, 0, 1}, w.playerBody().position(), &w.playerBody(), game::DamageKind::PlayerShot});
        w.h.step(2);
        // The dead body is a new object, found by its name once two frames have passed.
        engine::GameObject* body = w.h.world().find("Soldier Dead");
        ASSERT_NE(body, nullptr);
        auto* anim = body->component<engine::LegacyAnimation>();
        // Together the two checks demand exactly one clip: for the head pass the headshot death
        // and not the plain one, for the body pass the reverse.
        EXPECT_EQ(anim->isPlaying("DeathHeadshot"), head);
        EXPECT_EQ(anim->isPlaying("DeathSimple"), !head);
    }
}

}  // namespace
