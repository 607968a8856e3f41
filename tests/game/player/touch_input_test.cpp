// The player's touch input through the shipped HUD: the movement stick's directions and sprint,
// free-finger look that skips the stick's finger and fingers over buttons, the action buttons'
// held flags and one-frame pulse, the locks, controls hidden under a finger, and a controller's
// axes and direction pad.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "tests/game/player/touch_fixture.h"

using namespace combat_test;
using engine::Vec2;

namespace {

TEST(TouchStick, DeflectionGivesDigitalDirectionsAndSprint) {
    struct Case {
        Vec2 deflection;
        float moveX, moveY;
        bool sprint;
    } cases[] = {
        {{0.15f, 0.9f}, 0, 1, true},    // sideways below the 0.2 threshold
        {{0.5f, 0.5f}, 1, 1, true},     // a diagonal gives both at full speed
        {{-0.5f, -0.5f}, -1, -1, true},
        {{0.1f, -0.1f}, 0, 0, false},   // inside the threshold: no direction, no sprint
        {{0.f, -0.3f}, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "deflection " << c.deflection.x << ", " << c.deflection.y);
        TouchPlayer t;
        t.down(7, t.onStick(c.deflection));
        t.h.step(1);
        EXPECT_FLOAT_EQ(t.in->moveX, c.moveX);
        EXPECT_FLOAT_EQ(t.in->moveY, c.moveY);
        EXPECT_EQ(t.in->sprintHold, c.sprint);
        EXPECT_LE(glm::length(t.stick->Input()), 1.0001f);
        EXPECT_EQ(t.stick->PointerId(), 7);
        EXPECT_FLOAT_EQ(t.in->lookX, 0) << "the stick's finger does not look";
    }
}

TEST(TouchStick, KnobFollowsWithinTheBackgroundAndReleaseCentresEverything) {
    TouchPlayer t;
    auto* knob = t.element("Joystick/Knob").component<engine::RectTransform>();
    const float size = t.element("Joystick").component<engine::RectTransform>()->localRect().width;
    t.down(7, t.onStick({0, 0.5f}));
    t.h.step(1);
    EXPECT_NEAR(knob->anchoredPosition.y, 0.5f * size / 2.5f, 1e-3f);
    t.move(7, t.onStick({3, 0}));  // far past the rim
    t.h.step(1);
    EXPECT_NEAR(knob->anchoredPosition.x, 0.4f * size, 1e-3f) << "at most 0.4 of the size from the centre";
    EXPECT_NEAR(knob->anchoredPosition.y, 0, 1e-3f);
    t.up(7, t.onStick({3, 0}));
    t.h.step(1);
    EXPECT_EQ(t.stick->Input(), Vec2(0.f));
    EXPECT_EQ(t.stick->PointerId(), -1);
    EXPECT_EQ(knob->anchoredPosition, Vec2(0.f));
    EXPECT_FALSE(t.in->leftHold || t.in->rightHold || t.in->forwardHold || t.in->backHold);
    EXPECT_FALSE(t.in->sprintHold);
    EXPECT_EQ(t.in->moveX, 0);
    EXPECT_EQ(t.in->moveY, 0);
}

// The stick is matched by the finger's identifier, not by its place among the touches (which
// changes as fingers lift), so its finger never turns the view, wherever it slides.
TEST(TouchStick, ItsFingerNeverLooksOthersDo) {
    TouchPlayer t;
    t.down(5, TouchPlayer::kFree);  // first on the screen: index 0
    t.down(7, t.onStick({0, 0.5f}));
    t.h.step(1);
    ASSERT_EQ(t.stick->PointerId(), 7);
    t.move(7, t.onStick({2.5f, 0}));  // slides off the stick, over free screen
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 0);
    EXPECT_FLOAT_EQ(t.in->moveX, 1);
    t.up(5, TouchPlayer::kFree);  // the other finger lifts: the stick's finger is index 0 now
    t.h.step(1);
    t.move(7, t.onStick({2.5f, 0.6f}));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 0);
    EXPECT_FLOAT_EQ(t.in->lookY, 0);
    // A finger on free screen turns the view while the stick is held.
    t.down(9, TouchPlayer::kFree);
    t.h.step(1);
    t.move(9, TouchPlayer::kFree + Vec2(12, -4));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 12);
    EXPECT_FLOAT_EQ(t.in->lookY, -4);
    EXPECT_FLOAT_EQ(t.in->moveX, 1);
}

// A desktop's free mouse is the pointer -1, the stick's "released" value: it holds the stick as
// a finger does, and its drag off the stick still does not look. (The shipped HUD hides its
// stick from the mouse; a HUD that keeps its controls for every input shows the stick's part.)
TEST(TouchStick, TheFreeMouseHoldsItAsAFingerDoes) {
    TouchPlayer t;
    t.hud->touchControls.clear();
    t.down(engine::kMouseTouchId, t.onStick({0, 0.5f}));
    t.h.step(1);
    EXPECT_TRUE(t.stick->Held());
    t.move(engine::kMouseTouchId, t.onStick({2.5f, 0}));
    t.down(8, t.onStick({0, -0.5f}));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->moveX, 1);
    EXPECT_FLOAT_EQ(t.in->moveY, 0) << "the finger that came second is ignored";
    EXPECT_FLOAT_EQ(t.in->lookX, 0);
    t.up(engine::kMouseTouchId, t.onStick({2.5f, 0}));
    t.h.step(1);
    EXPECT_FALSE(t.stick->Held());
    EXPECT_FLOAT_EQ(t.in->moveX, 0);
}

TEST(TouchStick, ASecondFingerOnItNeitherTakesItNorLetsItGo) {
    TouchPlayer t;
    t.down(7, t.onStick({0, 0.8f}));
    t.h.step(1);
    t.down(8, t.onStick({-0.8f, 0}));
    t.h.step(1);
    EXPECT_EQ(t.stick->PointerId(), 7);
    EXPECT_FLOAT_EQ(t.in->moveY, 1);
    EXPECT_FLOAT_EQ(t.in->moveX, 0);
    t.up(8, t.onStick({-0.8f, 0}));
    t.h.step(2);
    EXPECT_EQ(t.stick->PointerId(), 7);
    EXPECT_FLOAT_EQ(t.in->moveY, 1);
}

TEST(TouchLook, OnlyMovingFingersOffTheControlsLook) {
    TouchPlayer t;
    const Vec2 fire = t.centre("Controls/FireBtn");
    t.down(3, TouchPlayer::kFree);
    t.down(4, fire);
    t.h.step(1);
    // A finger resting gives nothing; one that moves on a button gives nothing either.
    t.move(4, fire + Vec2(10, 10));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 0);
    EXPECT_TRUE(t.in->fireHold);
    // The free finger slides to just above the fire button, then onto it: no look while over it.
    const Vec2 above = fire + Vec2(0, 110);
    t.move(3, above);
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, above.x - TouchPlayer::kFree.x);
    t.move(3, fire);
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 0);
    EXPECT_FLOAT_EQ(t.in->lookY, 0);
}

// Stick, look and fire with three fingers, all in the same frame.
TEST(TouchLook, ThreeFingersWorkTogether) {
    TouchPlayer t;
    const float yaw = t.look->rotationX;
    t.down(1, t.onStick({0, 0.1f}));
    t.down(2, TouchPlayer::kFree);
    t.h.step(1);
    t.move(1, t.onStick({0, 0.9f}));
    t.move(2, TouchPlayer::kFree + Vec2(20, 0));
    t.down(3, t.centre("Controls/FireBtn"));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->moveY, 1);
    EXPECT_FLOAT_EQ(t.in->lookX, 20);
    EXPECT_TRUE(t.in->fireHold);
    EXPECT_TRUE(t.in->firePress);
    EXPECT_NEAR(t.look->rotationX - yaw, 20 * t.look->sensitivityAmt, 1e-4f);
}

// The pressed pulse: from the pointer-down through the frame ticks of the next frame.
TEST(TouchButtons, TapShorterThanAFramePulsesOnce) {
    TouchPlayer t;
    const Vec2 fire = t.centre("Controls/FireBtn");
    t.down(4, fire);
    t.up(4, fire);  // within the same frame's events: the up arrives a frame later
    const bool expectPress[] = {true, true, false, false};
    const bool expectHold[] = {true, false, false, false};
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        t.h.step(1);
        EXPECT_EQ(t.in->firePress, expectPress[f]);
        EXPECT_EQ(t.in->fireHold, expectHold[f]);
    }
}

TEST(TouchButtons, HeldZoomHoldsAndPulsesOnlyAtThePress) {
    TouchPlayer t;
    const Vec2 zoom = t.centre("Controls/ZoomBtn");
    t.down(4, zoom);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        t.h.step(1);
        EXPECT_TRUE(t.in->zoomHold);
        EXPECT_EQ(t.in->zoomPress, f < 2);
    }
    t.up(4, zoom);
    t.h.step(1);
    EXPECT_FALSE(t.in->zoomHold);
}

// The crosshair hides while aiming through the sights; a shot that lands shows the hit marker
// for a moment.
TEST(TouchButtons, AimingHidesTheCrosshairAndAHitShowsItsMarker) {
    TouchPlayer t;
    engine::GameObject& mark = t.element("Crosshair/Mark");
    engine::GameObject& marker = t.element("Crosshair/HitMarker");
    EXPECT_TRUE(mark.activeSelf());
    EXPECT_FALSE(marker.activeSelf());
    const Vec2 zoom = t.centre("Controls/ZoomBtn");
    t.down(4, zoom);
    t.h.step(3);
    ASSERT_TRUE(t.player->zoomed);
    EXPECT_FALSE(mark.activeSelf());
    t.up(4, zoom);
    t.h.step(2);
    EXPECT_TRUE(mark.activeSelf());
    t.player->UpdateHitTime();
    t.h.step(1);
    EXPECT_TRUE(marker.activeSelf());
    t.h.stepSeconds(0.3f);
    EXPECT_FALSE(marker.activeSelf());
}

// Reload and switch act on the press alone.
TEST(TouchButtons, ReloadAndSwitchPulse) {
    TouchPlayer t;
    for (const char* button : {"Controls/ReloadBtn", "Controls/SwitchBtn"}) {
        SCOPED_TRACE(button);
        const Vec2 at = t.centre(button);
        t.down(4, at);
        t.h.step(1);
        const bool reload = std::string(button) == "Controls/ReloadBtn";
        EXPECT_EQ(t.in->reloadPress, reload);
        EXPECT_EQ(t.in->selectNextPress, !reload);
        t.up(4, at);
        t.h.step(2);
        EXPECT_FALSE(t.in->reloadPress);
        EXPECT_FALSE(t.in->selectNextPress);
    }
}

TEST(TouchLocks, LocksFreezeTheirInputWhateverTheFingersDo) {
    TouchPlayer t;
    t.in->LockFire();
    t.in->LockLook();
    t.in->LockMovement();
    t.down(1, t.onStick({0.6f, 0.6f}));
    t.down(2, TouchPlayer::kFree);
    t.down(3, t.centre("Controls/FireBtn"));
    t.h.step(1);
    t.move(2, TouchPlayer::kFree + Vec2(30, 30));
    t.h.step(1);
    EXPECT_TRUE(t.controls->FireBtnHeld()) << "the button itself still reports the finger";
    EXPECT_FALSE(t.in->fireHold);
    EXPECT_FALSE(t.in->firePress);
    EXPECT_EQ(t.in->lookX, 0);
    EXPECT_EQ(t.in->lookY, 0);
    EXPECT_EQ(t.in->moveX, 0);
    EXPECT_EQ(t.in->moveY, 0);
    t.in->UnlockFire();
    t.in->UnlockLook();
    t.in->UnlockMovement();
    t.move(2, TouchPlayer::kFree + Vec2(40, 30));
    t.h.step(1);
    EXPECT_TRUE(t.in->fireHold);
    EXPECT_EQ(t.in->lookX, 10);
    EXPECT_EQ(t.in->moveX, 1);
    // The zoom lock likewise.
    t.in->LockZoom();
    t.down(4, t.centre("Controls/ZoomBtn"));
    t.h.step(1);
    EXPECT_TRUE(t.controls->ZoomBtnHeld());
    EXPECT_FALSE(t.in->zoomHold);
    EXPECT_FALSE(t.in->zoomPress);
}

// A control hidden under a finger lets go at once: nothing keeps firing, aiming or walking.
TEST(TouchHidden, AControlHiddenWhileHeldLetsGo) {
    struct Case {
        const char* name;
        std::function<void(TouchPlayer&)> hide;
    } cases[] = {
        {"the fire button", [](TouchPlayer& t) { t.controls->EnableButton(1, false); }},
        {"the panel while defusing", [](TouchPlayer& t) { t.hud->ShowObjectsToHideWhileDefusing(false); }},
        {"the whole HUD", [](TouchPlayer& t) { t.hud->EnableUI(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchPlayer t;
        t.down(1, t.onStick({0, 0.9f}));
        t.down(3, t.centre("Controls/FireBtn"));
        t.down(4, t.centre("Controls/ZoomBtn"));
        t.h.step(3);
        ASSERT_TRUE(t.in->fireHold && t.in->zoomHold);
        c.hide(t);
        EXPECT_FALSE(t.controls->FireBtnHeld());
        t.h.step(1);
        EXPECT_FALSE(t.in->fireHold);
        EXPECT_FALSE(t.in->firePress);
        if (std::string(c.name) != "the fire button") {
            EXPECT_FALSE(t.in->zoomHold);
            EXPECT_EQ(t.in->moveY, 0) << "the stick let go";
            EXPECT_FALSE(t.in->sprintHold);
        }
        // Lifting the fingers later changes nothing; shown again, nothing is held.
        t.up(1, t.onStick({0, 0.9f}));
        t.up(3, t.centre("Controls/FireBtn"));
        t.up(4, t.centre("Controls/ZoomBtn"));
        t.h.step(1);
        t.hud->EnableUI(true);
        t.hud->ShowObjectsToHideWhileDefusing(true);
        t.controls->EnableButton(1, true);
        t.h.step(2);
        EXPECT_FALSE(t.in->fireHold || t.in->zoomHold || t.in->firePress);
        EXPECT_EQ(t.in->moveY, 0);
    }
}

// A panel disabled right after a press: its reset routine stops with it, yet no pulse stays on.
TEST(TouchHidden, APulseCutShortByAHiddenPanelEnds) {
    TouchPlayer t;
    t.down(3, t.centre("Controls/SwitchBtn"));
    t.h.step(1);
    ASSERT_TRUE(t.in->selectNextPress);
    t.hud->EnableUI(false);
    t.h.step(1);
    t.hud->EnableUI(true);
    t.h.step(3);
    EXPECT_FALSE(t.controls->SwitchBtnPressed());
    EXPECT_FALSE(t.in->selectNextPress);
}

TEST(TouchButtons, EnableButtonCountsChildrenFromOne) {
    TouchPlayer t;
    t.controls->EnableButton(1, false);
    EXPECT_FALSE(t.element("Controls/FireBtn").activeSelf());
    EXPECT_TRUE(t.element("Controls/ReloadBtn").activeSelf());
    t.controls->EnableButton(4, false);
    EXPECT_FALSE(t.element("Controls/SwitchBtn").activeSelf());
    t.controls->EnableButton(0, false);  // no such button: nothing happens
    t.controls->EnableButton(5, false);
    EXPECT_TRUE(t.element("Controls/ZoomBtn").activeSelf());
    t.controls->EnableButton(1, true);
    EXPECT_TRUE(t.element("Controls/FireBtn").activeSelf());
}

// Scenes without the HUD (the training range, tests): no stick, no panel, and nothing breaks.
// A HUD that comes after the player's first frame is taken up.
TEST(TouchWithoutHud, InputWorksWithoutControlsAndTakesALateHud) {
    TouchPlayer t(false);
    EXPECT_FALSE(t.in->controls);
    EXPECT_FALSE(t.in->joystick);
    t.down(2, TouchPlayer::kFree);
    t.h.step(1);
    t.move(2, TouchPlayer::kFree + Vec2(8, 0));
    t.h.step(1);
    EXPECT_FLOAT_EQ(t.in->lookX, 8);
    t.input().queueKey("Left Ctrl", true);
    t.h.step(1);
    EXPECT_TRUE(t.in->fireHold);
    t.input().queueKey("Left Ctrl", false);
    t.up(2, TouchPlayer::kFree + Vec2(8, 0));
    t.h.step(1);

    t.spawn("Templates/UI/GameUI");
    t.h.step(2);
    t.down(3, t.centre("Controls/FireBtn"));
    t.down(4, t.onStick({0, 0.9f}));
    t.h.step(1);
    EXPECT_TRUE(t.in->fireHold);
    EXPECT_FLOAT_EQ(t.in->moveY, 1);
}

TEST(ControllerInput, DeadZoneRescalesWhatIsPastIt) {
    struct Case {
        float x, y, expectLength;
    } cases[] = {
        {0.2f, 0, 0},        // below the 0.25 dead zone
        {0, -0.25f, 0},      // at it: nothing yet
        {0.625f, 0, 0.5f},   // half way past it
        {0.6f, 0.8f, 1},     // full length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        TouchPlayer t;
        t.input().setAxis("Joystick Move X", c.x);
        t.input().setAxis("Joystick Move Y", c.y);
        t.h.step(1);
        EXPECT_NEAR(glm::length(t.in->moveInput), c.expectLength, 1e-5f);
        EXPECT_NEAR(std::hypot(t.in->moveX, t.in->moveY), c.expectLength, 1e-5f);
        EXPECT_NEAR(t.in->moveInput.x * c.y, t.in->moveInput.y * c.x, 1e-5f) << "direction kept";
    }
}

// Controller look: quadratic and frame-rate independent (60 × the smoothed frame time).
TEST(ControllerInput, LookIsAccelerated) {
    for (float frameTime : {1.f / 60.f, 1.f / 30.f}) {
        SCOPED_TRACE(frameTime);
        CombatWorld w(frameTime);
        w.floor();
        w.spawn("Templates/Player/Player", {0, 1, 0});
        w.h.step(30);
        auto* in = w.h.world().find("FPS Player")->component<game::InputControl>();
        w.input().setAxis("Joystick Look X", 1);
        w.h.step(1);
        const float k = 60 * w.h.world().clock().smoothDeltaTime;
        EXPECT_NEAR(k, 60 * frameTime, 1e-3f);
        EXPECT_NEAR(in->lookX, k, 1e-4f);
        EXPECT_NEAR(in->lookY, 0, 1e-6f);
        w.input().setAxis("Joystick Look X", 0);
        w.input().setAxis("Joystick Look Y", -0.625f);  // half way past the dead zone
        w.h.step(1);
        EXPECT_NEAR(in->lookY, -0.25f * k, 1e-4f) << "0.5 squared, sign kept";
    }
}

TEST(ControllerInput, DirectionPadPressesOnlyOnTheEdge) {
    TouchPlayer t;
    struct Step {
        float x;
        bool rightHold, rightPress, leftHold, leftPress;
    } steps[] = {
        {1, true, true, false, false},     // goes right: pressed once
        {1, true, false, false, false},    // still right: held only
        {-1, false, false, true, true},    // straight to the left
        {0, false, false, false, false},   // let go
        {1, true, true, false, false},     // right again: a new press
    };
    for (const Step& s : steps) {
        t.input().setAxis("Xbox Dpad X", s.x);
        t.input().setAxis("Xbox Dpad Y", -s.x);  // down mirrors right, up mirrors left
        t.h.step(1);
        EXPECT_EQ(t.in->xboxDpadRightHold, s.rightHold);
        EXPECT_EQ(t.in->xboxDpadRightPress, s.rightPress);
        EXPECT_EQ(t.in->xboxDpadLeftHold, s.leftHold);
        EXPECT_EQ(t.in->xboxDpadLeftPress, s.leftPress);
        EXPECT_EQ(t.in->xboxDpadDownHold, s.rightHold);
        EXPECT_EQ(t.in->xboxDpadDownPress, s.rightPress);
        EXPECT_EQ(t.in->xboxDpadUpHold, s.leftHold);
        EXPECT_EQ(t.in->xboxDpadUpPress, s.leftPress);
    }
}

}  // namespace
