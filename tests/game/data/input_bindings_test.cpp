// The action table: the shipped one loads and binds every action; a bad table names the file and
// the action, and does not load; reading goes by action.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "game/game_types.h"
#include "game/rules/input_bindings.h"
#include "tests/support/headless.h"

using game::Action;
using game::InputBindings;

TEST(InputBindings, TheShippedTableLoadsAndBindsEveryAction) {
    engine::test::HeadlessWorld h;
    game::registerGameTypes();
    engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
    auto table = InputBindings::Load();
    ASSERT_TRUE(table) << h.log().text();
    for (int a = 0; a < game::kActionCount; ++a) {
        const InputBindings::Binding& b = table->actions[size_t(a)];
        EXPECT_FALSE(b.keys.empty() && b.axes.empty()) << InputBindings::ActionName(Action(a)) << " has no key or axis";
    }
}

TEST(InputBindings, ABadTableNamesTheFileAndTheActionAndDoesNotLoad) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"fire": {"keys": ["Mouse 0", "Left Ctlr"]}})", "Bindings.json: /fire/keys/1: 'Left Ctlr' is no key name"},
        {R"({"moveX": {"axes": ["Joystick Mvoe X"]}})", "Bindings.json: /moveX/axes/0: 'Joystick Mvoe X' is no axis name"},
        {R"({"fier": {"keys": ["Space"]}})", "Bindings.json: /fier: no such action"},
        {R"({"jump": {"keys": "Space"}})", "Bindings.json: /jump/keys: expected an array of key names"},
        {R"({"jump": {"keys": [32]}})", "Bindings.json: /jump/keys/0: expected a key name (a string)"},
        {R"({"jump": {"key": ["Space"]}})", "Bindings.json: /jump/key: unknown field"},
        {R"({"jump": ["Space"]})", "Bindings.json: /jump: expected {\"keys\": [...], \"axes\": [...]}"},
        {R"(["jump"])", "Bindings.json: /: expected an object of actions"},
        {R"({"jump": )", "Bindings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputBindings::FromJson(c.text, "Bindings.json", &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Keys and axes are read through the table; an action the file leaves out has none, and a mouse
// button counts only while the mouse is captured.
TEST(InputBindings, ReadingGoesByActionAndAMouseButtonNeedsTheCapturedMouse) {
    engine::test::HeadlessWorld h;
    engine::Input& in = h.world().system<engine::Input>();
    std::string error;
    auto table = InputBindings::FromJson(
        R"({"fire": {"keys": ["Mouse 0", "Left Ctrl"]}, "moveX": {"axes": ["Joystick Move X"]}})", "Bindings.json", &error);
    ASSERT_TRUE(table) << error;
    in.setMouseCaptureWanted(true);
    in.queueKey("Mouse 0", true);
    in.setAxis("Joystick Move X", 0.5f);
    h.step(1);
    EXPECT_FALSE(table->Held(Action::Fire, in));  // the mouse is free: the click is the UI's
    EXPECT_FLOAT_EQ(table->Axis(Action::MoveX, in), 0.5f);
    EXPECT_FALSE(table->Held(Action::Jump, in));
    EXPECT_FLOAT_EQ(table->Axis(Action::LookX, in), 0);
    ASSERT_TRUE(in.captureMouse());
    EXPECT_TRUE(table->Held(Action::Fire, in));
    in.queueKey("Mouse 0", false);
    in.releaseMouse();
    in.queueKey("Left Ctrl", true);
    h.step(1);
    EXPECT_TRUE(table->Held(Action::Fire, in));
    EXPECT_TRUE(table->Down(Action::Fire, in));
    h.step(1);
    EXPECT_FALSE(table->Down(Action::Fire, in));
}
