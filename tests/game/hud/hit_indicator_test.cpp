// The hit arcs: the arc towards the attacker shows, the others stay clear, for a table of four
// directions and with the view turned; they fade out; a hit with no attacker shows nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/hud/hit_indicator.h"
#include "tests/game/mission/mission_fixture.h"

namespace {

using engine::Vec3;
using game::HitIndicator;

TEST(HitIndicator, TheArcTowardsTheAttackerShowsAndTheOthersStayClear) {
    struct Case {
        const char* name;
        Vec3 forward, toAttacker;
        HitIndicator::Arc lit;
    } cases[] = {
        {"ahead", {0, 0, 1}, {0, 0, 10}, HitIndicator::Front},
        {"to the right", {0, 0, 1}, {10, 0, 0}, HitIndicator::Right},
        {"behind", {0, 0, 1}, {0, 3, -10}, HitIndicator::Back},  // heights play no part
        {"to the left", {0, 0, 1}, {-10, 0, 0}, HitIndicator::Left},
        // The view turned right (+x): an attacker at +x is ahead, one at +z on the left.
        {"ahead of a turned view", {1, 0, 0}, {10, 0, 0}, HitIndicator::Front},
        {"left of a turned view", {1, -0.3f, 0}, {0, 0, 10}, HitIndicator::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 4> w = HitIndicator::Weights(c.forward, c.toAttacker);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[size_t(i)], i == c.lit ? 1.f : 0.f, 1e-5f) << i;
    }
    // Half way between front and right lights both alike; no direction lights nothing.
    const std::array<float, 4> diagonal = HitIndicator::Weights({0, 0, 1}, {5, 0, 5});
    EXPECT_NEAR(diagonal[HitIndicator::Front], diagonal[HitIndicator::Right], 1e-5f);
    EXPECT_GT(diagonal[HitIndicator::Front], 0.6f);
    EXPECT_EQ(HitIndicator::Weights({0, 0, 1}, {0, 5, 0}), (std::array<float, 4>{0, 0, 0, 0}));
}

// In the HUD: a soldier's shot from the player's right lights the right arc, which fades out
// over the indicator's time; a fall (no attacker) lights nothing.
TEST(HitIndicator, TheShippedHudShowsAShotFromTheRightAndFadesIt) {
    mission_test::Mission m;
    m.start();
    auto* hi = m.s.h.world().findComponent<HitIndicator>();
    ASSERT_NE(hi, nullptr);
    ASSERT_TRUE(hi->front && hi->right && hi->back && hi->left);
    auto alpha = [&](const engine::Handle<engine::Image>& img) { return img->color.a; };
    m.s.h.step(2);
    EXPECT_EQ(alpha(hi->right), 0.f);
    // The view faces along the camera; the shooter stands 10 m to its right.
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vec3 f = cam->transform().forward();
    const Vec3 rightOfView = glm::normalize(Vec3(f.z, 0, -f.x));
    engine::GameObject& shooter = m.s.h.world().createObject("Shooter");
    shooter.transform().setPosition(m.player->transform().position() + rightOfView * 10.f);
    m.player->ApplyDamage(5, &shooter.transform());
    m.s.h.step(1);
    // (The hit's view kick turns the view a few degrees: the front or back arc may glow a little.)
    EXPECT_GT(alpha(hi->right), 0.7f);
    EXPECT_LT(alpha(hi->front), 0.15f);
    EXPECT_LT(alpha(hi->back), 0.15f);
    EXPECT_EQ(alpha(hi->left), 0.f);
    const float early = alpha(hi->right);
    m.s.h.stepSeconds(hi->showTime / 2);
    EXPECT_LT(alpha(hi->right), early);
    EXPECT_GT(alpha(hi->right), 0.f);
    m.s.h.stepSeconds(hi->showTime / 2 + 0.1f);
    EXPECT_EQ(alpha(hi->right), 0.f);
    // A hit with no attacker.
    m.player->ApplyDamage(5);
    m.s.h.step(1);
    for (const auto* arc : {&hi->front, &hi->right, &hi->back, &hi->left}) EXPECT_EQ(alpha(*arc), 0.f);
}

}  // namespace
