// How the player takes damage: event order, the dead player, invulnerability, pain feedback,
// the health readout and blocking; the player's use ray and zoom.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/npc/ai.h"
#include "game/npc/npc_registry.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/pain_fade.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;
using game::FPSPlayer;

namespace {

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
    p.Died.subscribe([&](FPSPlayer*) { ++deaths; });
    for (size_t i = 0; i < c.hits.size(); ++i) {
        rec.events.clear();
        p.ApplyDamage(c.hits[i]);
    }
    EXPECT_EQ(rec.events, c.expected);
    EXPECT_FLOAT_EQ(p.hitPoints, c.endHp);
    EXPECT_EQ(p.isDead, c.dead);
    EXPECT_LE(deaths, 1);
}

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

// The health readout follows every hit: the rounded value (halves to even) and its colour.
TEST(PlayerDamageReadout, ShowsRoundedHitPointsInThresholdColours) {
    CombatWorld w;
    auto& p = w.h.world().createObject("FPS Player").addComponent<FPSPlayer>();
    auto& label = w.h.world().createObject("HP").addComponent<engine::Text>();
    const engine::Color normal = engine::Color::green();
    label.color = normal;
    p.hpText = &label;
    w.h.step(1);
    EXPECT_EQ(label.text, "100");
    struct Step {
        float hit;
        const char* shown;
        engine::Color color;
    } steps[] = {
        {30, "70", normal},                        // 70
        {29.5f, "40", engine::Color::yellow()},    // 40.5 rounds down to the even 40
        {0.5f, "40", engine::Color::yellow()},     // 40
        {14.5f, "26", engine::Color::yellow()},    // 25.5 rounds up to the even 26
        {0.6f, "25", engine::Color::red()},        // 24.9
        {0.4f, "24", engine::Color::red()},        // 24.5 rounds down to the even 24
    };
    for (const Step& s : steps) {
        p.ApplyDamage(s.hit);
        EXPECT_EQ(label.text, s.shown) << p.hitPoints;
        EXPECT_EQ(label.color, s.color) << p.hitPoints;
    }
}

// A blocking weapon held up in front of a melee attacker: the hit is reduced and gives no pain
// flash; afterwards the block state is always clear, so a later unblocked hit hurts normally.
struct BlockCase {
    const char* name;
    bool hitCancelsBlock;
    bool zoomedAfter;
    float secondHitHp;     // hit points after a second identical hit
    float secondHitFlash;  // pain flash alpha after it
};

class PlayerBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PlayerBlock, ReducesTheHitAndClearsTheBlockState) {
    const BlockCase& c = GetParam();
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    auto* p = w.h.world().find("FPS Player")->component<FPSPlayer>();
    game::WeaponBehavior* wb = game::PlayerWeapons::Of(*p)->CurrentWeaponBehaviorComponent.get();
    ASSERT_NE(wb, nullptr);
    wb->block.zoomIsBlock = true;
    wb->block.blockDefenseAmt = 0.6f;
    wb->block.onlyBlockMelee = true;
    wb->block.hitCancelsBlock = c.hitCancelsBlock;
    engine::GameObject& attacker = w.h.world().createObject("Attacker");
    attacker.transform().setPosition(p->transform().position() + p->transform().forward() * 2.f);
    auto* fade = p->painFadeObj->component<game::PainFade>();

    p->zoomed = true;
    p->ApplyDamage(10, &attacker.transform(), false);  // not melee: the block does not apply
    EXPECT_FLOAT_EQ(p->hitPoints, 90);
    EXPECT_NEAR(fade->peakAlpha, 10.f / 5 * p->painFlashScale, 1e-4f);
    fade->alpha = fade->peakAlpha = 0;

    p->zoomed = true;
    p->ApplyDamage(50, &attacker.transform(), true);
    EXPECT_FLOAT_EQ(p->hitPoints, 70);  // 50 x (1 - 0.6)
    EXPECT_FLOAT_EQ(fade->peakAlpha, 0);
    EXPECT_FALSE(p->blockState);
    EXPECT_EQ(p->zoomed, c.zoomedAfter);

    p->ApplyDamage(50, &attacker.transform(), true);
    EXPECT_FLOAT_EQ(p->hitPoints, c.secondHitHp);
    EXPECT_NEAR(fade->peakAlpha, c.secondHitFlash, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerBlock,
                         ::testing::Values(BlockCase{"BlockHolds", false, true, 50, 0},
                                           BlockCase{"HitBreaksBlock", true, false, 20, 0.6f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Holding the use input on scenery keeps sending the followers to the crosshair's point.
TEST(PlayerTemplate, HeldUseKeepsMovingFollowersToTheAimedPoint) {
    CombatWorld w;
    w.floor();
    auto r = w.h.loadJson(R"({"objects": [
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        {"name": "Follower", "position": [2, 0, -3], "components": [{"type": "AI", "factionNum": 1, "followPlayer": true}]},
        {"name": "Wall", "position": [0, 1, 1.5], "components": [{"type": "BoxCollider", "size": [20, 20, 0.2]}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    w.spawn("Templates/Player/Player", {0, 1, 0});
    w.h.step(2);
    auto* follower = w.h.world().find("Follower")->component<game::AI>();
    w.input().queueKey("F", true);
    w.h.step(5);
    EXPECT_TRUE(follower->orderedMove);
    EXPECT_FALSE(follower->route.followPlayer);
    EXPECT_NEAR(follower->startPosition.z, 1.4f, 0.05f);
    // Dragging the crosshair while holding moves the point along.
    auto* look = w.h.world().find("Camera Parent")->component<game::SmoothMouseLook>();
    look->rotationX += 20;
    w.h.step(5);
    EXPECT_GT(follower->startPosition.x, 0.3f);
}

// The player template standing on a floor, past its first frame.
FPSPlayer* standingPlayer(CombatWorld& w) {
    w.floor();
    w.spawn("Templates/Player/Player", {0, 1, 0});
    w.h.step(2);
    return w.h.world().find("FPS Player")->component<FPSPlayer>();
}

// The zoom input holds the sights: a press starts the zoom, releasing or switching ends it, and
// a zoom ended while the input is still held needs a new press.
TEST(PlayerTemplate, ZoomStartsOnAPressAndLastsWhileHeld) {
    CombatWorld w;
    FPSPlayer* p = standingPlayer(w);
    engine::Camera* cam = engine::Camera::main();
    const float baseFov = cam->fieldOfView;
    game::WeaponBehavior* wb = game::PlayerWeapons::Of(*p)->CurrentWeaponBehaviorComponent.get();
    ASSERT_LT(wb->zoomFOV, baseFov);
    w.input().queueKey("Z", true);
    w.h.stepSeconds(1.f);
    EXPECT_TRUE(p->zoomed);
    EXPECT_FLOAT_EQ(cam->fieldOfView, wb->zoomFOV);
    auto* pw = game::PlayerWeapons::Of(*p);
    pw->startRoutine(pw->SelectWeapon(1, false, false));
    w.h.stepSeconds(1.f);
    EXPECT_FALSE(p->zoomed);  // still held, but the switch ended it
    EXPECT_FLOAT_EQ(cam->fieldOfView, baseFov);
    w.input().queueKey("Z", false);
    w.h.step(1);
    w.input().queueKey("Z", true);
    w.h.step(2);
    EXPECT_TRUE(p->zoomed);
    w.input().queueKey("Z", false);
    w.h.step(2);
    EXPECT_FALSE(p->zoomed);
}

// Aiming wins over sprinting, even a sprint that the mission code keeps setting while the
// player moves; and a sprint asked for by holding the sprint input ends when it is let go.
TEST(PlayerTemplate, AZoomPressEndsTheSprintAndASprintEndsWithItsInput) {
    CombatWorld w;
    FPSPlayer* p = standingPlayer(w);
    game::FPSRigidBodyWalker* walker = p->FPSWalkerComponent.get();
    auto forced = [&](int frames) {  // the mission code's rule: moving means sprinting
        for (int i = 0; i < frames; ++i) {
            walker->sprintActive = true;
            w.h.step(1);
        }
    };
    w.input().queueKey("W", true);
    forced(10);
    EXPECT_TRUE(walker->sprintActive);
    w.input().queueKey("Z", true);
    forced(3);
    EXPECT_TRUE(p->zoomed);
    EXPECT_FALSE(walker->sprintActive);
    w.input().queueKey("Z", false);
    w.h.step(2);
    EXPECT_FALSE(p->zoomed);

    // Desktop sprint: Left Shift while walking forwards, and no sprint once it is released.
    walker->sprintActive = false;
    w.input().queueKey("Left Shift", true);
    w.h.step(3);
    EXPECT_TRUE(walker->sprintActive);
    w.input().queueKey("Left Shift", false);
    w.h.step(2);
    EXPECT_FALSE(walker->sprintActive);
    EXPECT_TRUE(walker->moving);  // still walking
}

TEST(PlayerTemplate, FirstFrameRestoresTimeAndIgnoresLayerPairs) {
    CombatWorld w;
    w.h.world().clock().timeScale = 0;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 1);
    using engine::Physics;
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(11, 12));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(12, 12));
    for (int l : {2, 10, 11, 12, 13}) EXPECT_TRUE(Physics::getIgnoreLayerCollision(8, l)) << l;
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
    engine::Quat before = cam->transform().localRotation();
    p->ApplyDamage(4);
    EXPECT_FLOAT_EQ(p->hitPoints, 100);
    auto* fade = p->painFadeObj->component<game::PainFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_NEAR(fade->peakAlpha, 4.f / 5 * p->painFlashScale, 1e-4f);
    EXPECT_GT(engine::math::angle(before, cam->transform().localRotation()), 0.5f);
    w.h.stepSeconds(2.f);
    EXPECT_FLOAT_EQ(fade->alpha, 0);  // faded in, then out
}

// The pain flash fades in over 0.75 s to a strength that follows the damage, so a near blast is
// not hidden behind it, then fades out; an ordinary hit leaves the view readable.
TEST(PlayerTemplate, PainFlashFadesInToAStrengthThatFollowsTheDamage) {
    struct Hit {
        float damage;
        float peak;  // opacity at the end of the fade-in
    };
    for (const Hit& hit : {Hit{20, 0.24f}, Hit{50, 0.6f}, Hit{200, 0.6f}}) {
        CombatWorld w;
        w.spawn("Templates/Player/Player");
        w.h.step(2);
        auto* p = w.h.world().find("FPS Player")->component<FPSPlayer>();
        auto* fade = p->painFadeObj->component<game::PainFade>();
        auto* image = p->painFadeObj->component<engine::Image>();
        ASSERT_TRUE(fade && image);
        p->invulnerable = true;
        p->ApplyDamage(hit.damage);
        w.h.step(1);
        EXPECT_LT(fade->alpha, 0.05f) << hit.damage;  // no full flash at once
        w.h.stepSeconds(0.35f);
        const float midway = fade->alpha;
        EXPECT_NEAR(midway, hit.peak / 2, 0.05f) << hit.damage;
        w.h.stepSeconds(0.4f);
        EXPECT_NEAR(fade->alpha, hit.peak, 0.03f) << hit.damage;
        EXPECT_NEAR(image->color.a, fade->alpha, 1e-5f);
        // A weaker hit during the flash does not dim it.
        p->ApplyDamage(1);
        w.h.step(1);
        EXPECT_GE(fade->alpha, hit.peak - 0.03f) << hit.damage;
        w.h.stepSeconds(2.f);
        EXPECT_FLOAT_EQ(fade->alpha, 0) << hit.damage;
    }
}

TEST(PlayerTemplate, BulletTimeSlowsAndRestores) {
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    auto* p = w.h.world().find("FPS Player")->component<FPSPlayer>();
    const float fixed = w.h.world().clock().fixedDeltaTime;
    p->StartBulletTime(0.5f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, p->bulletTimeScale);
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed * p->bulletTimeScale);
    w.h.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 1);
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed);
    // A pause during bullet time is left alone when it ends.
    p->StartBulletTime(0.2f);
    w.h.world().clock().timeScale = 0;
    w.h.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(w.h.world().clock().timeScale, 0);
    EXPECT_FLOAT_EQ(w.h.world().clock().fixedDeltaTime, fixed);
}

}  // namespace
