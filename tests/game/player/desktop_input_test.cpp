// The player on a desktop: the captured mouse looks through the touch look path, linearly, turns
// the view in the frame it moves (a finger's drag is eased), and only a captured mouse fires and
// aims.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"

#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;

namespace {

struct DesktopPlayer : CombatWorld {
    game::FPSPlayer* player = nullptr;
    game::SmoothMouseLook* look = nullptr;
    DesktopPlayer() {
        floor();
        spawn("Templates/Player/Player", {0, 1, 0});
        h.step(2);
        player = h.world().find("FPS Player")->component<game::FPSPlayer>();
        look = player->MouseLookComponent.get();
    }
    game::WeaponBehavior* weapon() const { return game::PlayerWeapons::Of(*player)->CurrentWeaponBehaviorComponent.get(); }
    // Yaw gained by feeding `counts` of rightward mouse motion as `moves` equal moves, spread over
    // `frames` frames, with the mouse captured.
    float turn(int moves, float countsPerMove, int frames) {
        const float before = look->rotationX;
        for (int f = 0; f < frames; ++f) {
            for (int m = f * moves / frames; m < (f + 1) * moves / frames; ++m) input().queueAxisDelta("Mouse X", countsPerMove);
            h.step(1);
        }
        h.step(1);
        return look->rotationX - before;
    }
};

TEST(DesktopLook, CapturedMouseTurnsCountForCount) {
    DesktopPlayer d;
    ASSERT_TRUE(d.input().mouseCaptureWanted());  // a player that can look wants the mouse
    ASSERT_TRUE(d.input().captureMouse());
    const float sensitivity = d.look->sensitivityAmt;
    const float one = d.turn(1, 200, 1);  // one move of 200 counts
    EXPECT_NEAR(one, 200 * sensitivity, 1e-3f);
    // 200 moves of one count, within one frame, one a frame, and left then right.
    EXPECT_NEAR(d.turn(200, 1, 1), one, 1e-3f);
    EXPECT_NEAR(d.turn(200, 1, 200), one, 1e-3f);
    EXPECT_NEAR(d.turn(200, 1, 40), one, 1e-3f);
    EXPECT_NEAR(d.turn(1, -200, 1), -one, 1e-3f);
    // Slow motion is not lost: a single count turns by the sensitivity.
    EXPECT_NEAR(d.turn(1, 1, 1), sensitivity, 1e-5f);
}

TEST(DesktopLook, MouseAndFingerShareOneLookPath) {
    DesktopPlayer d;
    // A finger dragged 120 pixels up turns the view as far as 120 counts of mouse motion up.
    const float before = d.look->rotationY;
    d.input().queueTouch(3, engine::TouchPhase::Began, {900, 300});
    d.h.step(1);
    d.input().queueTouch(3, engine::TouchPhase::Moved, {900, 420});
    d.h.step(1);
    d.input().queueTouch(3, engine::TouchPhase::Ended, {900, 420});
    d.h.step(2);
    const float finger = d.look->rotationY - before;
    EXPECT_GT(finger, 1);
    ASSERT_TRUE(d.input().captureMouse());
    d.input().queueAxisDelta("Mouse Y", 120);
    d.h.step(2);
    EXPECT_NEAR(d.look->rotationY - before, 2 * finger, 1e-3f);
    // Uncaptured, the same motion (the pointer moving over the window) turns nothing.
    d.input().releaseMouse();
    const float still = d.look->rotationY;
    d.input().queueAxisDelta("Mouse Y", 120);
    d.input().queueAxisDelta("Mouse X", 120);
    d.h.step(2);
    EXPECT_FLOAT_EQ(d.look->rotationY, still);
}

TEST(DesktopLook, OnlyACapturedMouseFiresAndAims) {
    DesktopPlayer d;
    game::WeaponBehavior* w = d.weapon();
    ASSERT_NE(w, nullptr);
    const int full = w->bulletsLeft;
    auto click = [&](const char* button, int frames) {
        d.input().queueKey(button, true);
        d.h.step(frames);
        d.input().queueKey(button, false);
        d.h.step(2);
    };
    click("Mouse 0", 20);
    click("Mouse 1", 5);
    EXPECT_EQ(w->bulletsLeft, full);  // the pointer clicking the view is no trigger
    EXPECT_FALSE(d.player->zoomed);

    ASSERT_TRUE(d.input().captureMouse());
    click("Mouse 0", 1);
    EXPECT_EQ(w->bulletsLeft, full - 1);
    d.input().queueKey("Mouse 1", true);
    d.h.step(3);
    EXPECT_TRUE(d.player->zoomed);
    d.input().queueKey("Mouse 1", false);
    d.h.step(2);

    // Escape gives the pointer back: the buttons stop firing.
    d.input().queueKey("Escape", true);
    d.h.step(1);
    d.input().queueKey("Escape", false);
    EXPECT_FALSE(d.input().mouseCaptured());
    click("Mouse 0", 20);
    EXPECT_EQ(w->bulletsLeft, full - 1);
}

// How far the view itself (not its target) has turned to the right of where it started, in
// degrees, for `frames` frames after a rightward look of `amount` (counts or pixels) fed by
// `feed` in one frame.
float viewTurn(DesktopPlayer& d, const std::function<void(float)>& feed, float amount, int frames) {
    const float start = d.look->transform().eulerAngles().y;
    feed(amount);
    d.h.step(frames);
    return std::remainder(d.look->transform().eulerAngles().y - start, 360.f);
}

// A 100-count mouse motion turns the view the whole way in the frame it arrives; a finger's
// drag of 100 pixels is still eased; with the mouse smoothing setting on the mouse is eased as
// a drag is.
TEST(DesktopLook, TheMouseTurnsInItsFrameAFingerIsEased) {
    auto mouse = [](DesktopPlayer& d) {
        return [&d](float counts) {
            EXPECT_TRUE(d.input().captureMouse());
            d.input().queueAxisDelta("Mouse X", counts);
        };
    };
    auto finger = [](DesktopPlayer& d) {
        d.input().queueTouch(4, engine::TouchPhase::Began, {700, 300});
        d.h.step(1);
        return [&d](float pixels) { d.input().queueTouch(4, engine::TouchPhase::Moved, {700 + pixels, 300}); };
    };
    struct Case {
        const char* name;
        bool smoothingSetting;
        bool mouse;
        bool whole;  // the whole turn in the frame
    } cases[] = {{"mouse", false, true, true}, {"finger", false, false, false}, {"mouse, smoothed", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PrefsStore::instance().openInMemory();
        engine::PrefsStore::instance().deleteAll();
        DesktopPlayer d;
        d.h.world().createObject("Prefs").addComponent<game::Prefs>().SetIsMouseSmoothingOn(c.smoothingSetting);
        d.h.step(30);  // settled
        const std::function<void(float)> feed = c.mouse ? std::function<void(float)>(mouse(d)) : finger(d);
        const float full = 100 * d.look->sensitivityAmt;
        const float first = viewTurn(d, feed, 100, 1);
        if (c.whole) EXPECT_NEAR(first, full, 1e-3f);
        else EXPECT_LT(first, 0.6f * full) << "eased over several frames";
        EXPECT_GT(first, 0.f);
        d.h.step(60);
        EXPECT_NEAR(std::remainder(d.look->transform().eulerAngles().y - engine::math::eulerAngles(d.look->originalRotation).y, 360.f),
                    full, 1e-2f)
            << "it gets there in the end";
    }
}

TEST(DesktopLook, APausedOrRemovedViewGivesThePointerBack) {
    DesktopPlayer d;
    ASSERT_TRUE(d.input().captureMouse());
    d.h.world().clock().timeScale = 0;  // paused
    d.h.step(1);
    EXPECT_FALSE(d.input().mouseCaptureWanted());
    EXPECT_FALSE(d.input().mouseCaptured());
    EXPECT_FALSE(d.input().captureMouse());  // a click on a paused view does not capture
    d.h.world().clock().timeScale = 1;
    d.h.step(1);
    EXPECT_FALSE(d.input().mouseCaptured());  // resuming waits for a click
    ASSERT_TRUE(d.input().captureMouse());
    d.h.world().destroy(*d.h.world().find("Camera Parent"));
    d.h.step(1);
    EXPECT_FALSE(d.input().mouseCaptureWanted());
    EXPECT_FALSE(d.input().mouseCaptured());
}

}  // namespace
