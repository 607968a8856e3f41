/*
 * Drives Input through a World the way a game loop does: send readings, step once, then look at
 * the touches, keys, axes and focus that the frame shows. Readings come in by three routes that
 * must end in the same state: Input's own queue calls, SDL events through feedSdlEvent, and JSON
 * lines through Console. What is queued takes effect with the next step, so a check placed before
 * the step sees the old state. The last test needs no world and checks only which key names are
 * known.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/console.h"
#include "engine/runtime/engine_types.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

class InputTest : public ::testing::Test {
protected:
    World w;
    // Taken from w, so it must stay declared after it: members are initialised in the order of
    // declaration.
    Input& in = w.system<Input>();
    void step() { w.step(kDt); }
    // EXPECT does not stop the test, so a frame without touches returns an empty one instead of
    // indexing past the end. The count is checked on each call.
    const Touch& only() {
        EXPECT_EQ(in.touchCount(), 1);
        static Touch none;
        return in.touchCount() ? in.touches()[0] : none;
    }
};

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    // With queue false nothing is sent, and sent and pos are ignored. With count 0 the last three
    // fields are not compared.
    struct Frame {
        bool queue;
        TouchPhase sent;
        Vec2 pos;
        int count;
        TouchPhase seen;
        Vec2 position, delta;
    };
    // One finger's whole life, a row per frame. The delta is measured from the previous frame's
    // position: {10, 20} to {15, 18} gives {5, -2}. An ending touch still reports its last
    // movement, {1, 0}, and is gone a frame later.
    const Frame frames[] = {
        {true, TouchPhase::Began, {10, 20}, 1, TouchPhase::Began, {10, 20}, {0, 0}},
        {false, {}, {}, 1, TouchPhase::Stationary, {10, 20}, {0, 0}},
        {true, TouchPhase::Moved, {15, 18}, 1, TouchPhase::Moved, {15, 18}, {5, -2}},
        {true, TouchPhase::Moved, {15, 18}, 1, TouchPhase::Stationary, {15, 18}, {0, 0}},  // no change
        {true, TouchPhase::Ended, {16, 18}, 1, TouchPhase::Ended, {16, 18}, {1, 0}},
        {false, {}, {}, 0, {}, {}, {}},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        if (f.queue) in.queueTouch(3, f.sent, f.pos);
        step();
        ASSERT_EQ(in.touchCount(), f.count);
        if (!f.count) continue;
        const Touch& t = in.touches()[0];
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, f.seen);
        EXPECT_EQ(t.position, f.position);
        EXPECT_EQ(t.deltaPosition, f.delta);
    }
}

TEST_F(InputTest, SeveralMovesInAFrameSumToOneDelta) {
    in.queueTouch(0, TouchPhase::Began, {0, 0});
    step();
    in.queueTouch(0, TouchPhase::Moved, {3, 0});
    // Both moves count from where the last frame left the finger: {3, 0} and then {2, 4} more make
    // {5, 4}. Keeping only the last step would give {2, 4}.
    in.queueTouch(0, TouchPhase::Moved, {5, 4});
    step();
    EXPECT_EQ(only().phase, TouchPhase::Moved);
    EXPECT_EQ(only().deltaPosition, Vec2(5, 4));
}

TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEnded) {
    in.queueTouch(1, TouchPhase::Began, {50, 50});
    // A game that looks once per frame would miss a touch that came and went between two looks, so
    // the end is held back until the next frame.
    in.queueTouch(1, TouchPhase::Ended, {50, 50});
    step();
    EXPECT_EQ(only().phase, TouchPhase::Began);
    step();
    EXPECT_EQ(only().phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, TouchesKeepTheirOrderAndIds) {
    in.queueTouch(7, TouchPhase::Began, {1, 1});
    step();
    // A later touch goes to the end of the list even with a smaller id: 7 stays at index 0 and 2
    // comes after it.
    in.queueTouch(2, TouchPhase::Began, {2, 2});
    in.queueTouch(9, TouchPhase::Ended, {0, 0});  // unknown: ignored
    step();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0)->fingerId, 7);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(1)->fingerId, 2);
    EXPECT_EQ(in.touch(1)->phase, TouchPhase::Began);
    EXPECT_EQ(in.touchById(2), in.touch(1));
    EXPECT_EQ(in.touch(2), nullptr);
    // Released touches are not dropped at once: they show as Canceled for one frame, so the game
    // can react, and then leave the list.
    in.releaseAll();
    step();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Canceled);
    step();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, KeyDownOnlyInTheFrameItWentDown) {
    in.queueKey("Escape", true);
    step();
    EXPECT_TRUE(in.getKeyDown("Escape"));
    EXPECT_TRUE(in.getKey("escape"));  // names compare without case
    step();
    EXPECT_FALSE(in.getKeyDown("Escape"));
    EXPECT_TRUE(in.getKey("Escape"));
    in.queueKey("Escape", true);  // a repeat while held is no new press
    step();
    EXPECT_FALSE(in.getKeyDown("Escape"));
    in.queueKey("Escape", false);
    step();
    EXPECT_TRUE(in.getKeyUp("Escape"));
    EXPECT_FALSE(in.getKey("Escape"));
    step();
    EXPECT_FALSE(in.getKeyUp("Escape"));

    // Pressed and released between two frames: down in one, up in the next.
    in.queueKey("Space", true);
    // The release is held back a frame, as for a tap, so the press and the release each get a
    // frame of their own.
    in.queueKey("Space", false);
    step();
    EXPECT_TRUE(in.getKeyDown("Space"));
    EXPECT_FALSE(in.getKeyUp("Space"));
    step();
    EXPECT_FALSE(in.getKeyDown("Space"));
    EXPECT_TRUE(in.getKeyUp("Space"));
    EXPECT_FALSE(in.anyKey());
}

TEST_F(InputTest, Axes) {
    in.setAxis("Joystick Move X", 0.5f);
    in.queueAxisDelta("Mouse Scroll Wheel", 0.1f);
    in.queueAxisDelta("Mouse Scroll Wheel", 0.2f);
    // The two kinds of axis differ in how they add up and how long they last: setAxis gives a
    // position that holds until changed, while deltas sum within a frame, 0.1 + 0.2 here.
    EXPECT_EQ(in.getAxis("Joystick Move X"), 0.f);  // applied with the next frame
    step();
    EXPECT_EQ(in.getAxis("Joystick Move X"), 0.5f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Scroll Wheel"), 0.3f);
    // Horizontal combines the stick with the keys: 0.5 from the stick alone, and 0.5 - 1 = -0.5
    // once A is held. Left held as well gives -1, not the -1.5 of a plain sum.
    EXPECT_EQ(in.getAxis("Horizontal"), 0.5f);
    EXPECT_EQ(in.getAxis("No Such Axis"), 0.f);
    in.queueKey("A", true);
    step();
    EXPECT_EQ(in.getAxis("Joystick Move X"), 0.5f);  // absolute axes hold
    EXPECT_EQ(in.getAxis("Mouse Scroll Wheel"), 0.f);  // relative ones last one frame
    EXPECT_EQ(in.getAxis("Horizontal"), -0.5f);
    in.queueKey("Left", true);
    step();
    EXPECT_EQ(in.getAxis("Horizontal"), -1.f);
}

// Readings no screen or stick gives stay finite numbers the game can sum and subtract; a
// reading that is no number is dropped, a window shrunk to nothing keeps the last size. The
// tap hears each call with the value kept.
TEST_F(InputTest, OutlandishReadingsAreBoundedAndTheTapHearsWhatIsKept) {
    struct Tap : InputTap {
        std::vector<InputEvent> heard;
        void tapped(const InputEvent& e) override { heard.push_back(e); }
    } tap;
    in.setTap(&tap);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A finite reading is cut to 1e6 either way and keeps its sign.
    in.queueTouch(1, TouchPhase::Began, {1e30f, -1e30f});
    // One coordinate that is no number drops the whole touch, which leaves a single touch after
    // the step.
    in.queueTouch(2, TouchPhase::Began, {nan, 10});
    in.setAxis("Joystick Move X", -1e20f);
    // Infinity is dropped like NaN, not cut to the bound, so this axis stays at 0.
    in.setAxis("Joystick Move Y", inf);
    in.queueAxisDelta("Mouse X", 9e5f);
    // 9e5 is within the bound by itself, but 9e5 + 9e5 = 1.8e6 is not, so the frame shows 1e6.
    in.queueAxisDelta("Mouse X", 9e5f);  // the sum is bounded too
    in.setMousePosition({nan, nan});
    in.setScreenSize({0, 0});
    in.setScreenSize({nan, 720});
    step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].position, Vec2(1e6f, -1e6f));
    EXPECT_EQ(in.getAxis("Joystick Move X"), -1e6f);
    EXPECT_EQ(in.getAxis("Joystick Move Y"), 0.f);
    EXPECT_EQ(in.getAxis("Mouse X"), 1e6f);
    EXPECT_GE(in.screenSize().x, 1.f);
    EXPECT_TRUE(std::isfinite(in.mousePosition().x));
    // The dropped calls never reach the tap: the second touch, the infinite axis, the mouse
    // position and both window sizes.
    ASSERT_EQ(tap.heard.size(), 4u);  // the touch, the axis and the two deltas
    EXPECT_EQ(tap.heard[0].kind, InputEvent::Kind::Touch);
    EXPECT_EQ(tap.heard[0].position, Vec2(1e6f, -1e6f));
    EXPECT_EQ(tap.heard[1].value, -1e6f);
    EXPECT_EQ(tap.heard[3].kind, InputEvent::Kind::AxisDelta);
    // The tap is a local while the Input belongs to the fixture's world, so it is taken off before
    // it goes out of scope.
    in.setTap(nullptr);
}

TEST_F(InputTest, SdlEventsMapOntoTheQueues) {
    // The size turns SDL's coordinates into the game's, which count y from the bottom: mouse y 150
    // becomes 600 - 150 = 450, and a finger at (0.25, 0.5) of the window becomes (200, 300).
    in.setScreenSize({800, 600});
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;  // Android's back key
    feedSdlEvent(in, &e);
    // SDL_Event is a union, so each event starts from zeroes; otherwise bytes of the last one
    // would be read as fields of the next.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 150;
    feedSdlEvent(in, &e);
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    feedSdlEvent(in, &e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    feedSdlEvent(in, &e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL counts a stick pushed up as negative, while the game's axis has up as positive, so this
    // reads as 1.
    e.caxis.value = -32767;
    feedSdlEvent(in, &e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    feedSdlEvent(in, &e);
    feedSdlEvent(in, nullptr);  // harmless
    step();

    EXPECT_TRUE(in.getKeyDown("Escape"));
    // The left button is both a key and a touch, so code written for touches works with a mouse
    // too.
    EXPECT_TRUE(in.getKey("Mouse 0"));
    EXPECT_EQ(in.mousePosition(), Vec2(100, 450));  // y from the bottom
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0)->fingerId, kMouseTouchId);
    EXPECT_EQ(in.touch(0)->position, Vec2(100, 450));
    EXPECT_EQ(in.touch(1)->fingerId, 0);  // the first finger gets the first small id
    EXPECT_EQ(in.touch(1)->position, Vec2(200, 300));
    // Two wheel notches give 0.2, so one notch is worth 0.1.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Scroll Wheel"), 0.2f);
    EXPECT_FLOAT_EQ(in.getAxis("Joystick Move Y"), 1.f);  // pushed up
    EXPECT_EQ(in.getAxis("Xbox Dpad X"), 1.f);

    // The same touchId and fingerId must lead back to the small id given at the press. The finger
    // is still at index 1 because the mouse button was never released.
    e = SDL_Event{};
    e.type = SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    feedSdlEvent(in, &e);
    step();
    EXPECT_EQ(in.touch(1)->phase, TouchPhase::Ended);
}

// Mouse motion at the ends of SDL's int range (a driver gone wrong): up is positive, and the
// largest motion either way is bounded like any other reading.
TEST_F(InputTest, MouseMotionAtTheEndsOfTheIntRangeKeepsItsDirection) {
    struct Case {
        int xrel, yrel;
        float x, y;  // the axes the frame shows
    };
    // SDL's yrel grows downwards, so its sign is flipped: 5 becomes -5. INT_MIN is the hard case,
    // as its negative does not fit in an int; it must still come out as upward motion, cut to 1e6.
    const Case cases[] = {
        {INT_MIN, INT_MIN, -1e6f, 1e6f},
        {INT_MAX, INT_MAX, 1e6f, -1e6f},
        {-3, 5, -3.f, -5.f},
    };
    // The cases can share one Input because a delta lasts a single frame and does not leak into
    // the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xrel) + ", " + std::to_string(c.yrel));
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 10;
        e.motion.y = 10;
        e.motion.xrel = c.xrel;
        e.motion.yrel = c.yrel;
        feedSdlEvent(in, &e);
        step();
        EXPECT_EQ(in.getAxis("Mouse X"), c.x);
        EXPECT_EQ(in.getAxis("Mouse Y"), c.y);
    }
}

// The window's focus (or a phone app's foreground) from SDL: a loss shows from the next frame,
// and a loss and return within one frame's events still show as a loss in that frame.
TEST_F(InputTest, FocusLossShowsForTheFrameItArrives) {
    EXPECT_TRUE(in.focused());
    // windowEvent matters only for SDL_WINDOWEVENT; the app events are told apart by their type
    // alone.
    auto send = [&](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        feedSdlEvent(in, &e);
    };
    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(in.focused()) << "applies at the next frame";
    step();
    EXPECT_FALSE(in.focused());
    EXPECT_TRUE(in.focusLost());
    step();
    EXPECT_FALSE(in.focused());
    // focused is a state that holds until focus returns, while focusLost marks just the frame in
    // which the loss arrived.
    EXPECT_FALSE(in.focusLost());
    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_TRUE(in.focused());
    // Looking at focused alone would miss this: it is true before and after the step. focusLost
    // still reports the interruption, so a game can pause on it.
    send(SDL_APP_WILLENTERBACKGROUND);
    send(SDL_APP_DIDENTERFOREGROUND);
    step();
    EXPECT_TRUE(in.focused());
    EXPECT_TRUE(in.focusLost());
}

TEST_F(InputTest, ConsoleTouchAndKeyCommands) {
    registerEngineTypes();
    // Built on the fixture's world, so its commands reach the same Input the test reads.
    Console console(w);
    auto ask = [&](const char* line) { return nlohmann::json::parse(console.handleLine(line)); };
    EXPECT_TRUE(ask(R"({"cmd":"touch","id":4,"phase":"began","x":30,"y":40})")["ok"].get<bool>());
    EXPECT_TRUE(ask(R"({"cmd":"key","key":"Escape","down":true})")["ok"].get<bool>());
    // An ok answer means only that the command was accepted; the touch and the key show after a
    // step, as with any other source.
    step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->fingerId, 4);
    EXPECT_EQ(in.touch(0)->position, Vec2(30, 40));
    EXPECT_TRUE(in.getKeyDown("Escape"));
    EXPECT_TRUE(ask(R"({"cmd":"focus","focused":false})")["ok"].get<bool>());
    step();
    EXPECT_FALSE(in.focused());

    // Each line has one thing wrong: an unknown phase, text for a coordinate, a fractional id, a
    // missing key, a number or text where a boolean belongs, a missing flag, or an unknown key
    // name. All must be answered with an error text.
    for (const char* bad : {R"({"cmd":"touch","id":4,"phase":"wiggle","x":1,"y":1})",
                            R"({"cmd":"touch","id":4,"phase":"moved","x":"a","y":1})",
                            R"({"cmd":"touch","id":1.5,"phase":"moved","x":1,"y":1})",
                            R"({"cmd":"key","down":true})", R"({"cmd":"key","key":"W","down":1})",
                            R"({"cmd":"focus"})", R"({"cmd":"focus","focused":"no"})",
                            R"({"cmd":"key","key":"Shift","down":true})"}) {
        auto a = ask(bad);
        EXPECT_FALSE(a["ok"].get<bool>()) << bad;
        EXPECT_FALSE(a.value("error", std::string()).empty()) << bad;
    }
    // A key the game does not know is refused and never reaches the input.
    EXPECT_NE(ask(R"({"cmd":"key","key":"Shift","down":true})")["error"].get<std::string>().find("unknown key 'Shift'"),
              std::string::npos);
    // Without this step the check below would prove nothing, since even an accepted key would not
    // show yet.
    step();
    EXPECT_FALSE(in.getKey("Shift"));
}

TEST(KeyNames, TheDriversNamesAreKnownAndOthersAreNot) {
    // Names match whole and without regard to case: "Escapee" and a bare "Joystick" are refused
    // although they resemble known names. Shift and Ctrl need their side, as in "Left Shift".
    const std::pair<const char*, bool> cases[] = {
        {"W", true},        {"w", true},          {"Left Shift", true}, {"left ctrl", true}, {"Escape", true},
        {"Space", true},    {"F11", true},        {"1", true},          {"Mouse 0", true},   {"mouse 2", true},
        {"Joystick x", true}, {"Joystick A", true}, {"", false},        {"Shift", false},    {"Ctrl", false},
        {"Mouse 3", false}, {"Joystick", false},  {"Joystick nope", false}, {"Escapee", false},
    };
    for (const auto& [name, known] : cases) EXPECT_EQ(isKnownKeyName(name), known) << "'" << name << "'";
}

}  // namespace
