// Pads by name, the active input, and the gyroscope: what the game reads after each driver call.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/motion.h"
#include "engine/platform/vibration.h"
#include "engine/runtime/console.h"
#include "engine/runtime/engine_types.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

// The calls on `in` are made between frames and checked after step(), which runs one world frame.
// Each test gets a fresh world, so no key, axis or pad state carries over from another test.
class PadTest : public ::testing::Test {
protected:
    World w;
    // Bound from `w`, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    Input& in = w.system<Input>();
    void step() { w.step(kDt); }
};

TEST(PadNames, EveryNameIsKnownAndTheOlderOnesAreTheSameKeys) {
    // Keys and axes are separate sets of names. Case does not matter but spacing does: "pad b" is
    // known, while "Pad  A" with two spaces is not. A bare "Pad" or a stick without its axis names
    // no key.
    const std::pair<const char*, bool> keys[] = {
        {"Pad A", true},          {"pad b", true},        {"Pad Start", true},       {"Pad DPad Up", true},
        {"PAD LEFT SHOULDER", true}, {"Pad Left Trigger", true}, {"Pad Paddle 4", true}, {"Pad Touchpad", true},
        {"Joystick a", true},     {"Joystick dpup", true}, {"Pad", false},           {"Pad C", false},
        {"Pad Left", false},      {"Pad Left X", false},  {"Joystick Left Trigger", false}, {"Pad  A", false},
    };
    for (const auto& [name, known] : keys) EXPECT_EQ(isKnownKeyName(name), known) << "'" << name << "'";
    // The newer trigger names stand in both sets, as a trigger is read as a button and as an axis.
    // "Pad Left" fails in both, since it names neither a button nor one direction of the stick.
    const std::pair<const char*, bool> axes[] = {
        {"Pad Left X", true},      {"pad right y", true},      {"Pad Right Trigger", true}, {"Joystick Move X", true},
        {"Joystick Look Y", true}, {"Xbox Dpad X", true},      {"Mouse Scroll Wheel", true}, {"Horizontal", true},
        {"Pad A", false},          {"Pad Left", false},        {"Joystick X", false},       {"", false},
    };
    for (const auto& [name, known] : axes) EXPECT_EQ(isKnownAxisName(name), known) << "'" << name << "'";
    // Round trip over the whole enum: a button added without a name, or with a name that another
    // button already has, fails here.
    for (int i = 0; i < kPadButtonCount; ++i)
        EXPECT_EQ(padButtonFromName(padButtonName(PadButton(i))), PadButton(i)) << padButtonName(PadButton(i));
    EXPECT_EQ(padButtonFromName("Joystick x"), PadButton::X);
}

TEST_F(PadTest, OlderAndNewerNamesReadOneKey) {
    in.queueKey("Joystick x", true);
    step();
    EXPECT_TRUE(in.getKeyDown("Pad X"));
    EXPECT_TRUE(in.getKey("JOYSTICK X"));
    // The press came under the older name and the release comes under the newer one. If the two
    // were stored as separate keys, "Joystick x" would stay held and anyKey() below would still be
    // true.
    in.queueKey("Pad X", false);
    step();
    EXPECT_TRUE(in.getKeyUp("Joystick x"));
    EXPECT_FALSE(in.anyKey());
}

// The pad's sticks and direction pad set the older axes the game reads, and the keyboard still
// sets them by itself (the window does, from WASD): the last value set counts.
TEST_F(PadTest, PadAxesSetTheOlderAxesThatFollowThem) {
    // The values are exact in binary floating point, so the checks below can compare with
    // EXPECT_EQ and would notice any scaling on the way.
    in.setAxis("Pad Left X", 0.5f);
    in.setAxis("Pad Right Y", -0.75f);
    in.setAxis("Pad Left Trigger", 0.25f);
    step();
    EXPECT_EQ(in.getAxis("Joystick Move X"), 0.5f);
    EXPECT_EQ(in.getAxis("Joystick Look Y"), -0.75f);
    EXPECT_EQ(in.getAxis("Joystick Left Trigger"), 0.25f);
    // "Horizontal" was never set here: it follows the left stick just as "Joystick Move X" does.
    EXPECT_EQ(in.getAxis("Horizontal"), 0.5f);
    // Following runs one way. A value set on the older axis replaces what the stick gave it but is
    // not written back to the pad's axis.
    in.setAxis("Joystick Move X", -1.f);
    step();
    EXPECT_EQ(in.getAxis("Joystick Move X"), -1.f);
    EXPECT_EQ(in.getAxis("Pad Left X"), 0.5f) << "the pad's own axis keeps its reading";

    in.queueKey("Pad DPad Right", true);
    in.queueKey("Pad DPad Up", true);
    step();
    EXPECT_EQ(in.getAxis("Xbox Dpad X"), 1.f);
    EXPECT_EQ(in.getAxis("Xbox Dpad Y"), 1.f);
    // Release and press fall in the same frame, so the axis goes from 1 straight to -1 without a
    // frame at 0 between them.
    in.queueKey("Pad DPad Right", false);
    in.queueKey("Pad DPad Left", true);
    step();
    EXPECT_EQ(in.getAxis("Xbox Dpad X"), -1.f);
    // Up has been held since the first press, through the change from right to left, so both axes
    // have to come back to 0 here.
    in.queueKey("Pad DPad Left", false);
    in.queueKey("Pad DPad Up", false);
    step();
    EXPECT_EQ(in.getAxis("Xbox Dpad X"), 0.f);
    EXPECT_EQ(in.getAxis("Xbox Dpad Y"), 0.f);
}

// A trigger is a button past half way and lets go below two fifths (no chatter about one
// value); pressing the button by name pulls the axis fully.
TEST_F(PadTest, TriggersAreButtonsToo) {
    // One frame's trigger value and the button state expected after it. The rows depend on their
    // order, because the same value can mean held or not held according to the frame before.
    struct Frame {
        float axis;
        bool held, down, up;
    };
    // 0.5 presses. 0.45 is below the press point but above 0.4, so the button stays held, without
    // a second down. 0.39 releases, and 0.0 must not report the release again.
    const Frame frames[] = {{0.3f, false, false, false}, {0.5f, true, true, false}, {0.45f, true, false, false},
                            {0.9f, true, false, false},  {0.39f, false, false, true}, {0.0f, false, false, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.axis);
        in.setAxis("Pad Right Trigger", f.axis);
        step();
        EXPECT_EQ(in.getKey("Pad Right Trigger"), f.held);
        EXPECT_EQ(in.getKeyDown("Pad Right Trigger"), f.down);
        EXPECT_EQ(in.getKeyUp("Pad Right Trigger"), f.up);
    }
    // The other direction: a press by name, with no axis value given, has to move the trigger's
    // axis and the older axis that follows it.
    in.queueKey("Pad Left Trigger", true);
    step();
    EXPECT_EQ(in.getAxis("Pad Left Trigger"), 1.f);
    EXPECT_EQ(in.getAxis("Joystick Left Trigger"), 1.f);
    in.queueKey("Pad Left Trigger", false);
    step();
    EXPECT_EQ(in.getAxis("Pad Left Trigger"), 0.f);
}

// A pad that goes releases everything of the pads (the game hears the loss for one frame, even
// when it came back within the same events); the keyboard's keys stay.
TEST_F(PadTest, APadThatGoesReleasesThePadsInputAndIsHeardOnce) {
    // The arrival and the first input come before the same step, so the pad's keys and axes must
    // already count in the frame that reports it.
    in.setPadConnected(true);
    in.queueKey("Pad A", true);
    in.queueKey("Space", true);
    in.setAxis("Pad Left Y", 1.f);
    in.queueKey("Pad DPad Down", true);
    step();
    EXPECT_TRUE(in.padConnected());
    EXPECT_TRUE(in.padArrived());
    EXPECT_EQ(in.getAxis("Joystick Move Y"), 1.f);
    // Down on the direction pad is negative y, the opposite sign to the up press in the axes test.
    EXPECT_EQ(in.getAxis("Xbox Dpad Y"), -1.f);
    step();
    EXPECT_FALSE(in.padArrived());

    // No release is queued for the button, the stick or the direction pad. The loss alone has to
    // produce the key-up and bring the axes back to 0, including the older ones that follow.
    in.setPadConnected(false);
    step();
    EXPECT_FALSE(in.padConnected());
    EXPECT_TRUE(in.padLost());
    EXPECT_TRUE(in.getKeyUp("Pad A"));
    EXPECT_FALSE(in.getKey("Pad DPad Down"));
    EXPECT_TRUE(in.getKey("Space"));
    for (const char* a : {"Pad Left Y", "Joystick Move Y", "Xbox Dpad Y", "Vertical"}) EXPECT_EQ(in.getAxis(a), 0.f) << a;
    step();
    EXPECT_FALSE(in.padLost());

    // Pad B gets a frame of its own, so it is truly held before the pads change.
    in.setPadConnected(true);
    in.queueKey("Pad B", true);
    step();
    // Both calls come before one step. Comparing only the connected state at the two frame ends
    // would show no change, so the loss has to be remembered separately for padLost() and the
    // release of Pad B.
    in.setPadConnected(false);  // one of two pads went
    in.setPadConnected(true);
    step();
    EXPECT_TRUE(in.padConnected());
    EXPECT_TRUE(in.padLost());
    EXPECT_FALSE(in.getKey("Pad B"));
}

// The last use before a frame decides the active input; what is no use by the player switches
// nothing.
TEST_F(PadTest, TheLastUseSwitchesTheActiveInput) {
    EXPECT_EQ(in.activeInput(), InputKind::Touch);
    // The rows run in order on one Input, each starting from the state the row before left.
    // `device` is what lastDevice() gives after the frame, whether or not the row's call changed
    // it. `changed` is about the kind of input, and keyboard and mouse are one kind.
    struct Case {
        const char* what;
        std::function<void()> call;
        InputDevice device;
        bool changed;
    };
    // Gives the mouse a known place, so that the first row, which sets the same place, is no
    // movement. This frame also makes the switch from touch to mouse, which is why that row
    // expects no change.
    in.setMousePosition({10, 10});
    step();
    EXPECT_EQ(in.lastDevice(), InputDevice::Mouse);
    // Some rows to trace: after "W" the moved mouse changes the device but not the kind, so
    // `changed` is false. A stick at 0.2 is ignored and one at -0.3 counts, so the size matters
    // and not the sign. A touch that stands for a bound key leaves the pad active, and the mouse's
    // own touch counts as the mouse. With "E" and then a finger in one frame, the finger wins.
    const Case cases[] = {
        {"the mouse where it was", [&] { in.setMousePosition({10, 10}); }, InputDevice::Mouse, false},
        {"a finger", [&] { in.queueTouch(0, TouchPhase::Began, {5, 5}); }, InputDevice::Touch, true},
        {"the finger lifted", [&] { in.queueTouch(0, TouchPhase::Ended, {5, 5}); }, InputDevice::Touch, false},
        {"the mouse where it was, again", [&] { in.setMousePosition({10, 10}); }, InputDevice::Touch, false},
        {"a key", [&] { in.queueKey("W", true); }, InputDevice::Keyboard, true},
        {"its release", [&] { in.queueKey("W", false); }, InputDevice::Keyboard, false},
        {"the mouse moved", [&] { in.setMousePosition({12, 10}); }, InputDevice::Mouse, false},
        {"a stick inside the dead zone", [&] { in.setAxis("Pad Left X", 0.2f); }, InputDevice::Mouse, false},
        {"the arrows' stick axis", [&] { in.setAxis("Joystick Move X", 1.f); }, InputDevice::Mouse, false},
        {"a stick past it", [&] { in.setAxis("Pad Right Y", -0.3f); }, InputDevice::Pad, true},
        {"a bound key's touch", [&] { in.queueTouch(kFirstBoundKeyTouchId, TouchPhase::Began, {5, 5}); }, InputDevice::Pad, false},
        {"the wheel", [&] { in.queueAxisDelta("Mouse Scroll Wheel", 0.1f); }, InputDevice::Mouse, true},
        {"a pad button", [&] { in.queueKey("Pad Start", true); }, InputDevice::Pad, true},
        {"a mouse button", [&] { in.queueKey("Mouse 1", true); }, InputDevice::Mouse, true},
        {"the mouse's touch", [&] { in.queueTouch(kMouseTouchId, TouchPhase::Began, {3, 3}); }, InputDevice::Mouse, false},
        {"a key, then a finger", [&] { in.queueKey("E", true); in.queueTouch(1, TouchPhase::Began, {5, 5}); }, InputDevice::Touch, true},
        {"a driver's guess", [&] { in.setActiveInput(InputDevice::Pad); }, InputDevice::Pad, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly one step per call: activeInputChanged() speaks of the latest frame only, so a
        // second step would lose the answer.
        c.call();
        step();
        EXPECT_EQ(in.lastDevice(), c.device);
        EXPECT_EQ(in.activeInput(), kindOf(c.device));
        EXPECT_EQ(in.activeInputChanged(), c.changed);
    }
    // The last row did switch, to the pad, so a frame without any input must clear the flag.
    step();
    EXPECT_FALSE(in.activeInputChanged()) << "the switch shows in one frame";
}

// The game's own calls (a component queueing a key while the world steps) are no use.
TEST_F(PadTest, TheGamesOwnCallsSwitchNothing) {
    // Queues its key from onTick(), that is inside World::step(), whereas the other tests call
    // between steps. That is the difference being tested.
    struct Presser : Component {
        void onTick() override { world().system<Input>().queueKey("Pad A", true); }
    };
    GameObject& g = w.createObject("presser");
    g.addComponent<Presser>();
    // Two steps, so that a key queued during the first one's tick has a following frame in which
    // to be read.
    step();
    step();
    EXPECT_TRUE(in.getKey("Pad A"));
    EXPECT_EQ(in.activeInput(), InputKind::Touch);
}

TEST_F(PadTest, GyroRatesHoldAndReadZeroWithoutAGyro) {
    // Set before any gyroscope is reported, so it must not show up as a reading.
    in.setGyroRate({10, -20, 30});
    step();
    EXPECT_EQ(in.gyroRate(), Vec3(0.f)) << "no gyroscope, no rate";
    // From here rates count. Of the two that follow, the second has only one bad component, yet it
    // is refused whole: x and y must stay 10 and -20 rather than become 1 and 2.
    in.setGyroPresent(true);
    in.setGyroRate({10, -20, 30});
    in.setGyroRate({1, 2, std::numeric_limits<float>::quiet_NaN()});  // dropped
    step();
    EXPECT_TRUE(in.hasGyro());
    EXPECT_EQ(in.gyroRate(), Vec3(10, -20, 30));
    step();
    EXPECT_EQ(in.gyroRate(), Vec3(10, -20, 30)) << "a rate holds until the next";
    EXPECT_EQ(in.activeInput(), InputKind::Touch) << "turning the device is no switch";
    in.setGyroPresent(false);
    step();
    EXPECT_EQ(in.gyroRate(), Vec3(0.f));
}

// A phone's sensor turns with its screen: each quarter turn of the screen, a device turned to
// the left still reads a positive y in the screen's axes.
TEST(Motion, DeviceRatesTurnIntoTheScreensAxes) {
    // Three different values, so that a swapped axis or a wrong sign cannot pass by chance.
    const Vec3 r{1, 2, 3};
    struct Case {
        int angle;
        Vec3 screen;
    };
    // At 90 degrees the screen's x is minus the device's y and its y is the device's x: (1, 2, 3)
    // gives (-2, 1, 3). z points out of the screen and stays the same. Angles wrap around, so -90
    // equals 270 and 450 equals 90.
    const Case cases[] = {{0, {1, 2, 3}}, {90, {-2, 1, 3}}, {180, {-1, -2, 3}}, {270, {2, -1, 3}}, {-90, {2, -1, 3}}, {450, {-2, 1, 3}}};
    for (const Case& c : cases) EXPECT_EQ(deviceRateToScreen(r, c.angle), c.screen) << c.angle;
}

TEST_F(PadTest, ConsolePadGyroAndInputCommands) {
    registerEngineTypes();
    Console console(w);
    // Sends one line and parses the reply. A reply that is not JSON throws and so fails the test.
    auto ask = [&](const std::string& line) { return nlohmann::json::parse(console.handleLine(line)); };
    // The "ok" says only that the command was accepted; its effect is read after the step below,
    // as with direct calls.
    EXPECT_TRUE(ask(R"({"cmd":"pad","connected":true,"axis":"Pad Right X","value":0.5})")["ok"].get<bool>());
    EXPECT_TRUE(ask(R"({"cmd":"key","key":"Pad B","down":true})")["ok"].get<bool>());
    EXPECT_TRUE(ask(R"({"cmd":"gyro","present":true,"rate":[1,2,3]})")["ok"].get<bool>());
    step();
    EXPECT_TRUE(in.padConnected());
    EXPECT_EQ(in.getAxis("Joystick Look X"), 0.5f);
    EXPECT_TRUE(in.getKeyDown("Pad B"));
    EXPECT_EQ(in.gyroRate(), Vec3(1, 2, 3));
    // Without a "device" field the command reports the state; with one, as further down, it sets
    // the active input.
    auto now = ask(R"({"cmd":"input"})");
    EXPECT_EQ(now["active"], "pad");
    EXPECT_EQ(now["device"], "pad");
    EXPECT_EQ(now["changed"], true);
    EXPECT_EQ(now["pad"]["connected"], true);
    EXPECT_EQ(now["gyro"]["rate"], nlohmann::json::array({1.0, 2.0, 3.0}));
    EXPECT_TRUE(ask(R"({"cmd":"input","device":"keyboard"})")["ok"].get<bool>());
    step();
    EXPECT_EQ(ask(R"({"cmd":"input"})")["active"], "mouseKeyboard");

    // Each line breaks one rule: nothing to do, a wrong type, an axis that is not the pad's own, a
    // missing value, a stick beyond 1, a trigger below 0, an unknown name, a rate of the wrong
    // length or content. 1e300 is a valid JSON number but does not fit a float. The check of the
    // message below picks the third line by index, so keep the order.
    const char* bad[] = {
        R"({"cmd":"pad"})",
        R"({"cmd":"pad","connected":"yes"})",
        R"({"cmd":"pad","axis":"Joystick Look X","value":0.5})",
        R"({"cmd":"pad","axis":"Pad Left X"})",
        R"({"cmd":"pad","axis":"Pad Left X","value":1.5})",
        R"({"cmd":"pad","axis":"Pad Left Trigger","value":-0.5})",
        R"({"cmd":"key","key":"Pad C","down":true})",
        R"({"cmd":"gyro","rate":[1,2]})",
        R"({"cmd":"gyro","rate":[1,2,"3"]})",
        R"({"cmd":"gyro","rate":[1,2,1e300]})",
        R"({"cmd":"gyro","present":1})",
        R"({"cmd":"input","device":"joystick"})",
    };
    for (const char* line : bad) {
        auto a = ask(line);
        EXPECT_FALSE(a["ok"].get<bool>()) << line;
        // value() falls back to an empty string, so a refusal without an "error" field fails this
        // check instead of throwing.
        EXPECT_FALSE(a.value("error", std::string()).empty()) << line;
    }
    EXPECT_NE(ask(bad[2])["error"].get<std::string>().find("\"Pad Left X\""), std::string::npos)
        << "the refusal lists the pad's axes";
    // Had the refused 1.5 been queued, or clamped to 1, it would show after this step.
    step();
    EXPECT_EQ(in.getAxis("Pad Left X"), 0.f) << "a refused line changes nothing";
}

// A pad plugged in while the game runs is taken over at once, and unplugged it is heard lost:
// SDL's virtual pad through the driver's event mapping, as a window feeds it.
TEST_F(PadTest, APadPluggedInMidRunIsUsedAndUnpluggedIsHeard) {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    // One frame as a window runs it: the events are fed and the sensors polled before the step, so
    // the frame reads input that arrived just before it.
    auto pump = [&] {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) feedSdlEvent(in, &e);
        pollSdlSensors(in);
        step();
    };
    // Drains what SDL queued at start-up, so that the arrival seen below belongs to the virtual
    // pad.
    pump();
    EXPECT_FALSE(in.padConnected());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller counts, the SDL_CONTROLLER_* values can serve directly as the
    // virtual joystick's button and axis numbers below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The device index is only a position in SDL's current list; the instance id names this one
    // connection and is what finds the opened joystick.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    pump();
    EXPECT_TRUE(in.padConnected());
    EXPECT_TRUE(in.padArrived());
    // SDL finds only opened joysticks by instance id. The test opens nothing itself, so a result
    // here means that feedSdlEvent() did.
    SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(js, nullptr) << "the driver opened the new pad";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL counts a stick's y downwards, so fully up is -32767. The driver turns the sign and
    // scales it to 1.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    pump();
    EXPECT_TRUE(in.getKeyDown("Pad A"));
    EXPECT_FLOAT_EQ(in.getAxis("Pad Left Y"), 1.f) << "pushed up reads positive";
    EXPECT_FLOAT_EQ(in.getAxis("Joystick Move Y"), 1.f);
    EXPECT_EQ(in.activeInput(), InputKind::Pad);
    EXPECT_FALSE(in.hasGyro()) << "a virtual pad has no gyroscope";

    // Button A and the stick are still pressed when the pad goes, so their release must come from
    // the unplugging itself.
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_FALSE(in.padConnected());
    EXPECT_TRUE(in.padLost());
    EXPECT_FALSE(in.getKey("Pad A"));
    EXPECT_EQ(in.getAxis("Joystick Move Y"), 0.f);
    SDL_Quit();
}

// The vibration kit rumbles every pad, both motors at the strength asked for.
TEST(PadRumble, AVibrationRumblesThePads) {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    // Records what reaches the pad's motors. The virtual pad keeps a pointer to it, so it has to
    // live until the pad is detached.
    struct Felt {
        int calls = 0;
        Uint16 low = 0, high = 0;
    } felt;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.userdata = &felt;
    // SDL wants a plain function pointer, so the lambda captures nothing and gets at the record
    // through `userdata`. Returning 0 tells SDL that the rumble worked.
    desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
        auto* f = static_cast<Felt*>(user);
        ++f->calls;
        f->low = low;
        f->high = high;
        return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Opened by the test itself, since no SDL events are fed to the driver here.
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Vibration::setInstance(makeSdlVibration());
    Vibration::instance().vibrate(0.5f, 0.2f);
    EXPECT_EQ(felt.calls, 1);
    // Half of the 16-bit range is 32767.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(felt.low, 32767, 1);
    EXPECT_EQ(felt.high, felt.low);
    // The instance is shared by the whole process, so the SDL one is taken out before the pad is
    // closed and SDL shuts down.
    Vibration::setInstance(nullptr);
    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
