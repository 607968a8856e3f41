// Looking: the aim sensitivity turns a finger's pixels into degrees on every platform, the pitch
// stops at its limits (moved by pending recoil), nothing turns while paused, the view never
// rolls, and it snaps right after an abrupt move of the player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/touch_fixture.h"

using namespace combat_test;
using engine::Vec2;

namespace {

// A finger on free screen dragged by `by` pixels in one frame, then lifted.
void drag(TouchPlayer& t, Vec2 by, int finger = 3) {
    t.down(finger, TouchPlayer::kFree);
    t.h.step(1);
    t.move(finger, TouchPlayer::kFree + by);
    t.h.step(1);
    t.up(finger, TouchPlayer::kFree + by);
    t.h.step(1);
}

// The touch sensitivity applies here too: looking comes through the touch path everywhere.
TEST(Look, SensitivityIsDegreesPerPixel) {
    TouchPlayer t;
    t.look->mouseSensitivity = 3;  // not what looking uses
    t.look->touchSensitivity = 0.5f;
    t.look->InitSensi();
    EXPECT_EQ(t.look->sensitivity, 0.5f);
    EXPECT_EQ(t.look->sensitivityAmt, 0.5f);
    const float yaw = t.look->rotationX;
    drag(t, {10, 0});
    EXPECT_NEAR(t.look->rotationX - yaw, 5, 1e-4f);
    // The captured mouse's counts turn by the same rate.
    ASSERT_TRUE(t.input().captureMouse());
    t.input().queueAxisDelta("Mouse X", -10);
    t.h.step(1);
    EXPECT_NEAR(t.look->rotationX - yaw, 0, 1e-4f);
}

// Through the sights the view turns by the player's sights sensitivity, or, while none is set,
// by the aim sensitivity scaled by the zoom's field of view over the view's.
TEST(Look, ThroughTheSightsTheSightsSensitivityTurns) {
    engine::PrefsStore::instance().openInMemory();
    engine::PrefsStore::instance().deleteAll();
    TouchPlayer t;
    t.look->touchSensitivity = 0.3f;
    t.look->InitSensi();
    auto turn = [&] {
        const float yaw = t.look->rotationX;
        drag(t, {10, 0});
        return t.look->rotationX - yaw;
    };
    const Vec2 zoom = t.centre("Controls/ZoomBtn");
    t.down(4, zoom);
    t.h.step(3);
    ASSERT_TRUE(t.player->zoomed);
    const game::WeaponBehavior* weapon = game::PlayerWeapons::Of(*t.player)->CurrentWeaponBehaviorComponent.get();
    const float ratio = weapon->zoomFOV / t.player->baseFieldOfView;
    ASSERT_LT(ratio, 0.99f);
    EXPECT_NEAR(turn(), 10 * 0.3f * ratio, 1e-4f);
    game::Prefs& prefs = t.h.world().createObject("Prefs").addComponent<game::Prefs>();
    EXPECT_NEAR(turn(), 10 * 0.3f * ratio, 1e-4f) << "nothing stored yet";
    prefs.SetZoomAimSensitivity(0.05f);
    EXPECT_NEAR(turn(), 0.5f, 1e-4f);
    t.up(4, zoom);
    t.h.step(2);
    ASSERT_FALSE(t.player->zoomed);
    EXPECT_NEAR(turn(), 3, 1e-4f) << "off the sights: the aim sensitivity";
}

TEST(Look, PitchStopsAtItsLimits) {
    struct Case {
        float pixelsUp, pitch;
    } cases[] = {{4000, 85}, {-4000, -85}, {100, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsUp);
        TouchPlayer t;
        t.look->touchSensitivity = 0.15f;
        t.look->InitSensi();
        drag(t, {0, c.pixelsUp});
        drag(t, {0, c.pixelsUp / 4});
        const float expect = c.pixelsUp == 100 ? 0.15f * 125 : c.pitch;
        EXPECT_NEAR(t.look->rotationY, expect, 1e-3f);
        EXPECT_LE(std::abs(t.look->inputY), 85.0001f);
    }
}

// Pending recoil moves the stop so that pitch and recoil together stay within the limit.
TEST(Look, PendingRecoilShiftsThePitchStop) {
    TouchPlayer t;
    t.look->touchSensitivity = 0.15f;
    t.look->InitSensi();
    t.look->rotationY = 84;
    t.look->recoilY = 10;  // the weapon lets it settle slowly
    t.h.step(1);
    ASSERT_GT(t.look->recoilY, 9);
    EXPECT_NEAR(t.look->rotationY, 75, 0.2f);  // the recoil settles a little each frame
    EXPECT_NEAR(t.look->inputY, 85, 1e-4f);
    // A look up past what is left of the limit (600 pixels: 90 degrees) folds the recoil into
    // the pitch, which then stops at the limit itself.
    drag(t, {0, 600});
    EXPECT_EQ(t.look->recoilY, 0);
    EXPECT_NEAR(t.look->rotationY, 85, 1e-4f);
}

TEST(Look, NothingTurnsWhilePaused) {
    TouchPlayer t;
    drag(t, {40, 20});
    t.h.step(30);  // eased all the way
    auto& view = t.look->transform();
    const engine::Quat before = view.rotation();
    const float yaw = t.look->rotationX, pitch = t.look->rotationY;
    t.h.world().clock().timeScale = 0;
    drag(t, {300, -200});
    t.h.step(10);
    EXPECT_EQ(t.look->rotationX, yaw);
    EXPECT_EQ(t.look->rotationY, pitch);
    EXPECT_LT(1 - std::abs(glm::dot(view.rotation(), before)), 1e-7f);
    t.h.world().clock().timeScale = 1;
}

TEST(Look, TheViewNeverRolls) {
    TouchPlayer t;
    auto& view = t.look->transform();
    const Vec2 moves[] = {{300, 200}, {-500, -100}, {120, -400}, {-40, 600}, {800, 0}};
    t.down(3, TouchPlayer::kFree);
    t.h.step(1);
    Vec2 at = TouchPlayer::kFree;
    for (Vec2 m : moves) {
        at += m * 0.25f;
        t.move(3, at);
        for (int f = 0; f < 8; ++f) {
            t.h.step(1);
            const engine::Vec3 e = view.eulerAngles();
            const float roll = std::remainder(e.z, 360.f);
            ASSERT_NEAR(roll, 0, 1e-3f) << "after " << m.x << ", " << m.y;
        }
    }
}

// Right after an abrupt move of the player (playerMovedTime) the view snaps to its target;
// otherwise it eases.
TEST(Look, SnapsRightAfterThePlayerMovesAbruptlyElseEases) {
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved);
        TouchPlayer t;
        t.h.step(10);
        if (moved) t.look->playerMovedTime = float(t.h.world().clock().time) + t.h.frameTime();
        t.look->rotationX = 60;
        t.h.step(1);
        const float yaw = t.look->transform().eulerAngles().y;
        const float original = engine::math::eulerAngles(t.look->originalRotation).y;
        const float turned = std::remainder(yaw - original, 360.f);
        if (moved) EXPECT_NEAR(turned, 60, 1e-2f);
        else EXPECT_LT(turned, 40) << "eases towards 60";
    }
}

}  // namespace
