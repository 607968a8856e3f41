// The UI's focus through the keys and a pad: where a move goes (the layout's geometry, or the
// neighbours data names), what it skips, how a dialog takes the focus and gives it back, what
// choosing runs, the ring's showing and hiding, repeats, and rest while a view is played.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/console.h"
#include "engine/runtime/engine_types.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/slider.h"
#include "tests/support/headless.h"

namespace engine {
namespace {

// Drives the UI's focus through queued input and checks where it lands, with this component
// recording, in order, the calls that reach it from button B's bindings. The JSON helpers build a
// menu, the fixture loads it into a headless world of its own for each test, and input takes
// effect only as frames are stepped. Tests then read the focused element's name, the ring's state
// or this call list. Types must be registered before a layout that names them is loaded.
class Clicks : public Component {
public:
    std::vector<std::string> calls;
    void Down() { calls.push_back("down"); }
    void Up() { calls.push_back("up"); }
    void Click() { calls.push_back("click"); }
};

// The registry is one instance shared by the whole process while the fixture is built anew for
// each test, so the static flag lets only the first call register the type. The names given here
// are the ones the JSON bindings use as component and method.
void registerClicks() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::instance()
        .add<Clicks>("Clicks")
        .method("Down", &Clicks::Down)
        .method("Up", &Clicks::Up)
        .method("Click", &Clicks::Click);
}

// A button at (x, y) from the screen's centre, 200 x 80 (one canvas unit is a pixel at 1280x720).
std::string button(const std::string& name, int x, int y, const std::string& extra = "", const std::string& button = "") {
    // Both extras are pasted in as raw JSON. `extra` lands before "components" and so must end
    // with a comma, as `"active": false, ` does; `button` lands right after the type name and so
    // must begin with one. The closing `}` added here ends whatever object `button` leaves open.
    return R"({"name": ")" + name + R"(", )" + extra + R"("components": [
      {"type": "RectTransform", "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "sizeDelta": [200, 80]}, {"type": "Image"},
      {"type": "Button")" + button + R"(}]})";
}

//   A  B  C
//   D  E  F      E is not interactable
//   G  I  H      G a slider 0..10, I inactive
std::string menu(const std::string& aExtra = "", const std::string& cExtra = "", const std::string& fExtra = "") {
    // B's text closes the Button object early and opens a PointerBindings object, which is closed
    // by the brace that button() adds. Receiver is a root of its own, outside the canvas, so it
    // has no part in the layout; the elements are found as "Menu/A" and so on.
    return R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Clicks"}]},
      {"name": "Menu", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [)" +
           button("A", -300, 200, "", aExtra) + "," + button("B", 0, 200, "",
               R"(, "onClick": [{"target": "Receiver", "component": "Clicks", "method": "Click"}]}, {"type": "PointerBindings",
                  "pointerDown": [{"target": "Receiver", "component": "Clicks", "method": "Down"}],
                  "pointerUp": [{"target": "Receiver", "component": "Clicks", "method": "Up"}])") +
           "," + button("C", 300, 200, "", cExtra) + "," + button("D", -300, 0) + "," +
           button("E", 0, 0, "", R"(, "interactable": false)") + "," + button("F", 300, 0, "", fExtra) + "," +
           R"({"name": "G", "components": [{"type": "RectTransform", "anchoredPosition": [-300, -200], "sizeDelta": [300, 40]},
              {"type": "Image"}, {"type": "Slider", "maxValue": 10, "value": 5}]},)" +
           button("I", 0, -200, R"("active": false, )") + "," + button("H", 300, -200) + R"(]}]})";
}

class FocusTest : public ::testing::Test {
protected:
    FocusTest() { registerClicks(); }
    Input& in() { return h.world().system<Input>(); }
    UiFocus& focus() { return h.world().system<UiFocus>(); }
    // Only for layouts that are meant to load; a test of a load error calls loadJson itself. The
    // one frame stepped here shows no ring and presses nothing, so a test starts with the ring
    // hidden.
    void load(const std::string& json) {
        LoadResult r = h.loadJson(json, "focus-test.json");
        ASSERT_TRUE(r.ok) << r.message();
        h.step();
    }
    // A full press takes two frames, one with the key down and one with it up, so the next press
    // of the same key counts as new and no move is left repeating.
    void press(const char* key) {
        in().queueKey(key, true);
        h.step();
        in().queueKey(key, false);
        h.step();
    }
    // An empty string stands for no focus, as before the first press.
    std::string focused() {
        const Selectable* s = focus().focused();
        return s ? s->gameObject().name() : "";
    }
    // The focus on `name`, its ring shown.
    void focusOn(const std::string& name) {
        // If the ring is already showing, this press may move the focus instead, which does no
        // harm because the next line sets it outright.
        press("Up");  // shows the ring
        ASSERT_TRUE(focus().focus(*h.find<Selectable>("Menu/" + name)));
        h.step();
    }
    Clicks& clicks() { return *h.find<Clicks>("Receiver"); }
    test::HeadlessWorld h;
};

TEST_F(FocusTest, AMoveGoesToTheNearestSelectableThatWayOnTheScreen) {
    load(menu());
    struct Case {
        const char* from;
        const char* key;
        const char* to;
    };
    // For B and Down: E lies straight below but is not interactable, and D at (-300, 0) and F at
    // (300, 0) are both 300 across and 200 down from B at (0, 200), so the tie goes to D, the
    // first in reading order.
    const Case cases[] = {
        {"A", "Right", "B"}, {"B", "Right", "C"}, {"C", "Right", "C"},    // nothing further: it stays
        {"A", "Down", "D"},  {"D", "Down", "G"},  {"D", "Right", "F"},    // E cannot take it
        {"F", "Down", "H"},  {"H", "Left", "G"},  {"G", "Up", "D"},       // I is inactive
        {"B", "Down", "D"},  {"F", "Up", "C"},    {"C", "Left", "B"},     // D and F as near: reading order
        {"H", "Up", "F"},    {"G", "Down", "G"},
    };
    // Each case sets its own starting element, so a failed move doesn't spoil the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.key);
        focusOn(c.from);
        press(c.key);
        EXPECT_EQ(focused(), c.to);
    }
}

TEST_F(FocusTest, TheFirstPressOnlyShowsTheRingAtTheFirstElement) {
    load(menu());
    EXPECT_FALSE(focus().ringVisible());
    press("Down");
    EXPECT_TRUE(focus().ringVisible());
    EXPECT_EQ(focused(), "A") << "the top-left-most, not moved";
    press("Down");
    EXPECT_EQ(focused(), "D");
}

TEST_F(FocusTest, DataNamesNeighboursAndTheFirstElement) {
    // The three arguments go to A, C and F in that order. A's neighbour below is the inactive I,
    // and C's to the right is A, where geometry alone would leave the focus on C.
    load(menu(R"(, "navDown": "Menu/I")", R"(, "navRight": "Menu/A")", R"(, "focusFirst": true)"));
    press("Down");
    EXPECT_EQ(focused(), "F") << "focusFirst";
    focusOn("C");
    press("Right");
    EXPECT_EQ(focused(), "A") << "the neighbour named in data";
    press("Down");
    EXPECT_EQ(focused(), "D") << "a named neighbour that cannot take the focus gives way to the geometry";
}

TEST_F(FocusTest, ANeighbourThatIsNoSelectableOrNoObjectIsALoadError) {
    // The first path names no object at all; the second names an object that exists but carries
    // only a Clicks component.
    for (const char* extra : {R"(, "navUp": "Menu/Nowhere")", R"(, "navUp": "Receiver")"}) {
        SCOPED_TRACE(extra);
        LoadResult r = h.loadJson(menu(extra), "bad-focus.json");
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.message().find("bad-focus.json"), std::string::npos) << r.message();
        EXPECT_NE(r.message().find("navUp"), std::string::npos) << r.message();
    }
}

// Choosing clicks the way a finger does: the element's pointer handlers and its click run.
TEST_F(FocusTest, ChoosingClicksAsAFingerAndASliderStepsInstead) {
    load(menu());
    focusOn("B");
    press("Return");
    EXPECT_EQ(clicks().calls, (std::vector<std::string>{"down", "up", "click"}));
    // The pad's button is not released before the check, so all three further calls, down, up and
    // click, have to come within the frame of the press.
    in().queueKey("Pad A", true);
    h.step();
    EXPECT_EQ(clicks().calls.size(), 6u) << "the pad's A chooses too";
    EXPECT_FALSE(h.find<Button>("Menu/B")->isPressed()) << "no press is left held";

    focusOn("G");
    Slider& g = *h.find<Slider>("Menu/G");
    press("Right");
    EXPECT_FLOAT_EQ(g.value(), 5.5f) << "a twentieth of the range";
    press("Return");
    EXPECT_FLOAT_EQ(g.value(), 5.5f) << "choosing a slider changes nothing";
    g.setWholeNumbers(true);
    g.keyStep = 0;
    press("Left");
    EXPECT_FLOAT_EQ(g.value(), 5.f) << "at least one for whole numbers";
    // From 5, a step of 3 gives 2; the next would give -1 and stops at the minimum, 0.
    g.keyStep = 3;
    press("Left");
    EXPECT_FLOAT_EQ(g.value(), 2.f);
    press("Left");
    EXPECT_FLOAT_EQ(g.value(), 0.f) << "clamped to the range";
    EXPECT_EQ(focused(), "G");
}

// A dialog over the menu takes the focus to its own button; closed, it gives the focus back.
TEST_F(FocusTest, ADialogTakesTheFocusAndGivesItBack) {
    load(menu());
    focusOn("C");
    // Dim stretches over the whole screen and the canvas sorts above the menu. Yes is the left one
    // of the two buttons, so it comes first in reading order.
    LoadResult r = h.loadJson(R"({"objects": [{"name": "Dialog", "components": [{"type": "Canvas", "sortOrder": 10},
        {"type": "RectTransform"}], "children": [
        {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                       {"type": "Image"}]},)" +
                                  button("Yes", -150, 0) + "," + button("No", 150, 0) + R"(]}]})",
                              "dialog.json");
    ASSERT_TRUE(r.ok) << r.message();
    h.step();
    EXPECT_EQ(focused(), "Yes");
    press("Up");
    EXPECT_EQ(focused(), "Yes") << "the menu under the dialog is out of reach";
    press("Right");
    EXPECT_EQ(focused(), "No");
    h.world().destroy(*h.find("Dialog"));
    h.step(2);
    EXPECT_EQ(focused(), "C");
    EXPECT_TRUE(focus().ringVisible());
}

TEST_F(FocusTest, APointerHidesTheRingAndMovesTheFocusWhereItWentDown) {
    load(menu());
    focusOn("A");
    ASSERT_TRUE(focus().ringVisible());
    const uint64_t before = focus().version();
    // F sits 300 units right of the centre, which is pixel (940, 360) on a 1280x720 screen.
    in().queueTouch(0, TouchPhase::Began, {640 + 300, 360});  // F
    h.step();
    in().queueTouch(0, TouchPhase::Ended, {640 + 300, 360});
    h.step();
    EXPECT_FALSE(focus().ringVisible());
    EXPECT_NE(focus().version(), before) << "a hidden ring is a change on screen";
    EXPECT_EQ(focused(), "F");
    // With the ring hidden this press only brings it back; a move would have gone to H.
    press("Down");
    EXPECT_EQ(focused(), "F") << "shown first, where the finger left it";
    EXPECT_TRUE(focus().ringVisible());
    in().setMousePosition({10, 10});
    h.step();
    EXPECT_FALSE(focus().ringVisible()) << "the mouse hides it too";
    in().setAxis("Pad Left X", 0.9f);
    h.step();
    EXPECT_TRUE(focus().ringVisible()) << "a pad shows it";
}

// Held, a move repeats after 0.4 s, then every 0.12 s; the d-pad and the left stick move too.
TEST_F(FocusTest, AHeldMoveRepeats) {
    std::string column = R"({"objects": [{"name": "Menu", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [)";
    // Twelve rows with centres 60 apart, from 330 down to -330. The number in each name is what
    // row() reads back.
    for (int i = 0; i < 12; ++i) column += (i ? "," : "") + button("R" + std::to_string(i), 0, 330 - 60 * i);
    column += "]}]}";
    load(column);
    auto row = [&] { return std::stoi(focused().substr(1)); };
    for (const char* way : {"Down", "Pad DPad Down", "stick"}) {
        SCOPED_TRACE(way);
        const bool stick = std::string(way) == "stick";
        focusOn("R0");
        auto hold = [&](bool down) {
            if (stick) in().setAxis("Pad Left Y", down ? -1.f : 0.f);
            else in().queueKey(way, down);
        };
        hold(true);
        h.step();
        EXPECT_EQ(row(), 1) << "at once";
        struct Mark {
            int frames;  // held since the press
            int row;
        };
        int held = 0;
        // Marks count frames from the first step of the press. With frames of 1/60 s, 0.4 s is 24
        // frames and 0.12 s is 7.2, so repeats fall due at 24, 31.2, 38.4, 45.6, 52.8 and 60.
        // Frame 22 is thus still on row 1, 26 on row 2, 33 on row 3 and 58 on row 6.
        for (Mark m : {Mark{22, 1}, Mark{26, 2}, Mark{33, 3}, Mark{58, 6}}) {
            h.step(m.frames - held);
            held = m.frames;
            EXPECT_EQ(row(), m.row) << m.frames << " frames";
        }
        hold(false);
        // Thirty frames would hold four more repeats if the move were still going.
        h.step(30);
        EXPECT_EQ(row(), 6) << "let go, it stops";
    }
}

// While a view is played (the game wants the mouse for looking) the keys are the game's.
TEST_F(FocusTest, TheFocusRestsWhileAViewIsPlayed) {
    load(menu());
    focusOn("A");
    in().setMouseCaptureWanted(true);
    press("Right");
    EXPECT_EQ(focused(), "A");
    EXPECT_FALSE(focus().ringVisible());
    EXPECT_TRUE(focus().resting());
    in().setMouseCaptureWanted(false);  // a pause screen: the ring is back at once, for the keys in use
    h.step();
    EXPECT_TRUE(focus().ringVisible());
    press("Right");
    EXPECT_EQ(focused(), "B");
    // The second way to rest the focus, with no mouse capture wanted: Right would otherwise go
    // from B to C.
    focus().setEnabled(false);
    press("Right");
    EXPECT_EQ(focused(), "B") << "rested by the game";
}

TEST_F(FocusTest, ACanvasWithoutFocusNavigationIsNeverFocused) {
    std::string json = menu();
    // This must match menu()'s text to the character. If it isn't found, replace() gets npos and
    // throws std::out_of_range.
    const std::string plain = R"({"type": "Canvas"})";
    json.replace(json.find(plain), plain.size(), R"({"type": "Canvas", "focusNavigation": false})");
    load(json);
    press("Down");
    press("Return");
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(focus().ringVisible());
    EXPECT_TRUE(clicks().calls.empty());
}

// The ring's stroke grows with the canvas: a 2400x1080 screen draws it several pixels wide.
TEST_F(FocusTest, TheRingIsWideEnoughToSeeOnALargeScreen) {
    // Set before the load, so the layout is made for this size from its first frame.
    in().setScreenSize({2400, 1080});
    load(menu());
    focusOn("A");
    Rect ring;
    float stroke = 0;
    ASSERT_TRUE(focus().ringRect(ring, stroke));
    const Rect a = h.find<RectTransform>("Menu/A")->screenRect();
    EXPECT_GE(stroke, 6.f);
    // The ring's rectangle is its outer edge, so the left band runs from ring.x to ring.x + stroke
    // and has to end before the element begins; the next line checks the right side likewise.
    EXPECT_LT(ring.x + stroke, a.x) << "the ring lies around the element, not over it";
    EXPECT_GT(ring.x + ring.width - stroke, a.x + a.width);
}

TEST_F(FocusTest, TheConsoleReadsAndMovesTheFocus) {
    load(menu());
    registerEngineTypes();
    Console console(h.world());
    auto ask = [&](const char* line) { return nlohmann::json::parse(console.handleLine(line)); };
    auto a = ask(R"({"cmd":"ui_focus"})");
    EXPECT_TRUE(a["focused"].is_null());
    EXPECT_EQ(a["visible"], false);
    a = ask(R"({"cmd":"ui_focus","path":"Menu/F"})");
    EXPECT_EQ(a["focused"], "Menu/F");
    // In turn: not interactable, inactive, no Selectable on it, no such object. The query after
    // the loop shows that a refused request leaves the focus on F.
    for (const char* bad : {R"({"cmd":"ui_focus","path":"Menu/E"})", R"({"cmd":"ui_focus","path":"Menu/I"})",
                            R"({"cmd":"ui_focus","path":"Receiver"})", R"({"cmd":"ui_focus","path":"Nowhere"})"}) {
        auto r = ask(bad);
        EXPECT_FALSE(r["ok"].get<bool>()) << bad;
    }
    EXPECT_EQ(ask(R"({"cmd":"ui_focus"})")["focused"], "Menu/F");
}

}  // namespace
}  // namespace engine
