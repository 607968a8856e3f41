// The player's damage contract: event order, the dead player, invulnerability, pain feedback.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/combat/fps_player.h"
#include "game/combat/pain_fade.h"
#include "tests/game/combat/combat_fixture.h"

using namespace combat_test;
using game::FPSPlayer;

namespace {

// One scenario: the starting state, the hits applied in turn, and what must hold after the last of
// them.
struct DamageCase {
    const char* name;
    float startHp;
    bool invulnerable;
    bool showHpUnderZero;
    std::vector<float> hits;
    std::vector<std::string> expected;  // events of the last hit
    float endHp;
    bool dead;
};

class PlayerDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PlayerDamage, RaisesEventsInOrder) {
    const DamageCase& c = GetParam();
    CombatWorld w;
    engine::GameObject& go = w.h.world().createObject("FPS Player");
    auto& p = go.addComponent<FPSPlayer>();
    p.hitPoints = c.startHp;
    p.invulnerable = c.invulnerable;
    p.showHpUnderZero = c.showHpUnderZero;
    Recorder rec;
    int deaths = 0;
    p.HealthChanged.subscribe(rec.add("HealthChanged"));
    p.PlayerDamaged.subscribe(rec.add("PlayerDamaged"));
    p.Died.subscribe(rec.add("Died"));
    // Deaths are counted apart from the recorder, which is cleared between hits and would lose a
    // Died raised by an earlier one.
    p.Died.subscribe([&](FPSPlayer*) { ++deaths; });
    for (size_t i = 0; i < c.hits.size(); ++i) {
        // Clearing before each hit leaves just the events of the last one for the comparison.
        rec.events.clear();
        p.ApplyDamage(c.hits[i]);
    }
    EXPECT_EQ(rec.events, c.expected);
    EXPECT_FLOAT_EQ(p.hitPoints, c.endHp);
    EXPECT_EQ(p.isDead, c.dead);
    EXPECT_LE(deaths, 1);
}

// The killing hit takes 10 to -5 and leaves it there. A further hit of 20 on the dead player is
// not subtracted: it lifts the -5 to 0 and raises HealthChanged alone, or, with showHpUnderZero,
// changes nothing and raises nothing. An invulnerable player keeps 50 points but still raises
// PlayerDamaged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDamage,
    ::testing::Values(
        DamageCase{"KillingHit", 10, false, false, {15}, {"HealthChanged", "PlayerDamaged", "Died"}, -5, true},
        DamageCase{"HitAfterDeath", 10, false, false, {15, 20}, {"HealthChanged"}, 0, true},
        DamageCase{"HitAfterDeathShowsUnderZero", 10, false, true, {15, 20}, {}, -5, true},
        DamageCase{"Invulnerable", 50, true, false, {30}, {"PlayerDamaged"}, 50, false},
        DamageCase{"Wound", 100, false, false, {30}, {"HealthChanged", "PlayerDamaged"}, 70, false},
        DamageCase{"ExactlyOneLeft", 31, false, false, {30}, {"HealthChanged", "PlayerDamaged"}, 1, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerTemplate, FirstFrameRestoresTimeAndIgnoresLayerPairs) {
    CombatWorld w;
    // Stopped before the player is spawned, so a scale of 1 after one frame must come from the
    // player itself.
    w.h.world().clock().timeScale = 0;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 1);
    using engine::Physics;
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(11, 12));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(12, 12));
    for (int l : {2, 10, 11, 12, 13}) EXPECT_TRUE(Physics::getIgnoreLayerCollision(8, l)) << l;
    // A pair that must still collide, which shows that the player does not simply switch off every
    // pair.
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(11, 13));
}

TEST(PlayerTemplate, InvulnerableHitStillFlashesAndKicks) {
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    w.h.step(2);
    auto* p = w.h.world().find("FPS Player")->component<FPSPlayer>();
    ASSERT_NE(p, nullptr);
    p->invulnerable = true;
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Taken before the hit and compared without a step in between, so the camera kick has to
    // happen inside ApplyDamage itself.
    engine::Quat before = cam->transform().localRotation();
    p->ApplyDamage(4);
    EXPECT_FLOAT_EQ(p->hitPoints, 100);
    auto* fade = p->painFadeObj->component<game::PainFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_NEAR(fade->alpha, 0.8f, 1e-4f);  // damage / 5
    EXPECT_GT(engine::math::angle(before, cam->transform().localRotation()), 0.5f);
    w.h.stepSeconds(1.f);
    EXPECT_FLOAT_EQ(fade->alpha, 0);  // faded out after 0.75 s
}

TEST(PlayerTemplate, BulletTimeSlowsAndRestores) {
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    auto* p = w.h.world().find("FPS Player")->component<FPSPlayer>();
    // Read before bullet time starts, as the value that has to come back afterwards.
    const float fixed = w.h.world().clock().fixedDeltaTime;
    p->StartBulletTime(0.5f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, p->bulletTimeScale);
    // The fixed step shrinks by the same factor as time, so physics runs as many steps per real
    // second as before.
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed * p->bulletTimeScale);
    w.h.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 1);
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed);
    // A pause during bullet time is left alone when it ends.
    p->StartBulletTime(0.2f);
    // With time stopped, a timer in scaled time would never run out. The fixed step is
    // nevertheless restored after 0.3 s, so the duration does not depend on the time scale, and
    // the scale stays at 0 to keep the game paused.
    w.h.world().clock().timeScale = 0;
    w.h.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 0);
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed);
}

}  // namespace
