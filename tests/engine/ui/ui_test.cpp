// The UI contracts the game relies on: slider clamping and notification, click listener order,
// handlers bound in data by name, topmost-element hit testing, free touches, inactive parents,
// canvas scaling, rect anchoring and the horizontal layout.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/console.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_bindings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_layout.h"
#include "tests/support/headless.h"

namespace engine {
namespace {

// Writes down every handler call it receives, in order.
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void OnDown() { calls.push_back("down"); }
    void OnUp() { calls.push_back("up"); }
    void OnClick() { calls.push_back("click"); }
    void OnValue(float v) { calls.push_back("value " + std::to_string(v)); }
    void Tag(int n) { calls.push_back("tag " + std::to_string(n)); }
};

// Receives drag events with their positions.
class DragProbe : public Component, public DragHandler, public PointerDownHandler {
public:
    std::vector<Vec2> drags;
    int downs = 0, ends = 0;
    void onPointerDown(const PointerEvent&) override { ++downs; }
    void onDrag(const PointerEvent& e) override { drags.push_back(e.position); }
    void onEndDrag(const PointerEvent&) override { ++ends; }
};

void registerTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::instance()
        .add<Recorder>("Recorder")
        .method("OnDown", &Recorder::OnDown)
        .method("OnUp", &Recorder::OnUp)
        .method("OnClick", &Recorder::OnClick)
        .method("OnValue", &Recorder::OnValue)
        .method("Tag", &Recorder::Tag);
    TypeRegistry::instance().add<DragProbe>("DragProbe");
}

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        registerTestTypes();
        h.world().system<EventSystem>();
    }
    Input& input() { return h.world().system<Input>(); }
    void load(const std::string& json) {
        LoadResult r = h.loadJson(json, "ui-test.json");
        ASSERT_TRUE(r.ok) << r.message();
    }
    // A finger goes down and up at `p` over two frames.
    void tap(Vec2 p, int id = 1) {
        input().queueTouch(id, TouchPhase::Began, p);
        h.step();
        input().queueTouch(id, TouchPhase::Ended, p);
        h.step();
    }
    Recorder& recorder() { return *h.find<Recorder>("Receiver"); }
    test::HeadlessWorld h;
};

// Screen 1280x720, reference 1280x720: one canvas unit is one pixel, the centre is (640, 360).
const char* kButtons = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "Recorder"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "DefuseBtn", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image"},
      {"type": "PointerBindings",
       "pointerDown": [{"target": "Receiver", "component": "Recorder", "method": "OnDown"}],
       "pointerUp": [{"target": "Receiver", "component": "Recorder", "method": "OnUp"}]}]},
    {"name": "Panel", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [400, 0]}], "children": [
      {"name": "Hidden", "components": [
        {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Receiver", "component": "Recorder", "method": "OnClick"}]}]}]},
    {"name": "Label", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 0], "sizeDelta": [100, 100]},
                                     {"type": "Text", "text": "not interactive"}]}
  ]}]})";

TEST_F(UiTest, PointerDownAndUpReachHandlersBoundByName) {
    load(kButtons);
    input().queueTouch(3, TouchPhase::Began, {640, 360});
    h.step();
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"down"});
    EXPECT_FALSE(h.world().system<EventSystem>().isPointerFree(3));
    // Held across frames: no second down, no up yet.
    h.step(3);
    EXPECT_EQ(recorder().calls.size(), 1u);
    // Released elsewhere: the up still goes to the pressed element.
    input().queueTouch(3, TouchPhase::Moved, {10, 10});
    h.step();
    input().queueTouch(3, TouchPhase::Ended, {10, 10});
    h.step();
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"down", "up"}));
}

TEST_F(UiTest, TouchOnNoElementIsFreeAndOnAnElementIsNot) {
    load(kButtons);
    auto& es = h.world().system<EventSystem>();
    input().queueTouch(1, TouchPhase::Began, {100, 600});  // empty screen
    input().queueTouch(2, TouchPhase::Began, {640, 360});  // the defuse button
    input().queueTouch(4, TouchPhase::Began, {240, 360});  // a text: still a UI element
    h.step();
    EXPECT_TRUE(es.isPointerFree(1));
    EXPECT_FALSE(es.isPointerFree(2));
    EXPECT_FALSE(es.isPointerFree(4));
    EXPECT_EQ(es.freeTouches(), std::vector<int>{1});
    // The free finger stays free when it slides over an element; it does not press it.
    input().queueTouch(1, TouchPhase::Moved, {640, 360});
    h.step();
    EXPECT_TRUE(es.isPointerFree(1));
    EXPECT_TRUE(es.isPointerOverElement(1));
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"down"});
}

// A pressed element that goes away while the finger stays (hidden, or its bindings disabled)
// hears its release at once; the finger's later lift, on the element shown again, adds nothing.
TEST(UiRelease, APressedElementThatGoesAwayHearsItsReleaseOnce) {
    registerTestTypes();
    for (const std::string way : {"deactivated", "parent deactivated", "bindings disabled"}) {
        SCOPED_TRACE(way);
        test::HeadlessWorld h;
        Input& input = h.world().system<Input>();
        EventSystem& es = h.world().system<EventSystem>();
        ASSERT_TRUE(h.loadJson(kButtons).ok);
        auto& calls = h.find<Recorder>("Receiver")->calls;
        GameObject& btn = *h.find("HUD/DefuseBtn");
        input.queueTouch(3, TouchPhase::Began, {640, 360});
        h.step();
        if (way == "deactivated") btn.setActive(false);
        else if (way == "parent deactivated") h.find("HUD")->setActive(false);
        else btn.component<PointerBindings>()->setEnabled(false);
        EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
        h.step(2);
        btn.setActive(true);
        h.find("HUD")->setActive(true);
        btn.component<PointerBindings>()->setEnabled(true);
        input.queueTouch(3, TouchPhase::Moved, {650, 360});
        h.step();
        EXPECT_FALSE(es.isPointerFree(3)) << "it pressed something: no look";
        input.queueTouch(3, TouchPhase::Ended, {650, 360});
        h.step();
        EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
    }
}

// A button hidden mid-press and shown again before the finger lifts does not click.
TEST_F(UiTest, AButtonHiddenMidPressDoesNotClick) {
    load(kButtons);
    h.find("HUD/Panel")->setActive(true);
    input().queueTouch(3, TouchPhase::Began, {1040, 360});
    h.step();
    h.find("HUD/Panel")->setActive(false);
    h.find("HUD/Panel")->setActive(true);
    input().queueTouch(3, TouchPhase::Ended, {1040, 360});
    h.step();
    EXPECT_TRUE(recorder().calls.empty());
    tap({1040, 360});
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"click"});
}

TEST_F(UiTest, ButtonUnderInactiveParentReceivesNothing) {
    load(kButtons);
    Vec2 hiddenCentre{1040, 360};
    tap(hiddenCentre);
    EXPECT_TRUE(recorder().calls.empty());
    Console console(h.world());
    auto answer = nlohmann::json::parse(console.handleLine(R"({"cmd": "click", "path": "HUD/Panel/Hidden"})"));
    EXPECT_FALSE(answer["ok"].get<bool>());
    EXPECT_NE(answer["error"].get<std::string>().find("inactive"), std::string::npos);
    EXPECT_TRUE(recorder().calls.empty());
    // Once the parent is active the same tap clicks it.
    h.find("HUD/Panel")->setActive(true);
    tap(hiddenCentre);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"click"});
}

TEST_F(UiTest, ClickListenersRunInOrderAfterDataBindings) {
    load(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Recorder"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": [
            {"target": "Receiver", "component": "Recorder", "method": "Tag", "args": [1]},
            {"target": "Receiver", "component": "Recorder", "method": "Tag", "args": [2]}]}]}]}]})");
    auto* btn = h.find<Button>("UI/Btn");
    ASSERT_NE(btn, nullptr);
    std::vector<std::string>& calls = recorder().calls;
    btn->addListener([&] { calls.push_back("code 1"); });
    auto second = btn->addListener([&] { calls.push_back("code 2"); });
    btn->addListener([&] { calls.push_back("code 3"); });
    tap({640, 360});
    EXPECT_EQ(calls, (std::vector<std::string>{"tag 1", "tag 2", "code 1", "code 2", "code 3"}));

    calls.clear();
    btn->removeListener(second);
    btn->interactable = false;
    tap({640, 360});
    EXPECT_TRUE(calls.empty());
    btn->interactable = true;
    Console console(h.world());
    auto answer = nlohmann::json::parse(console.handleLine(R"({"cmd": "click", "path": "UI/Btn"})"));
    EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    EXPECT_EQ(calls, (std::vector<std::string>{"tag 1", "tag 2", "code 1", "code 3"}));
}

TEST_F(UiTest, TopmostElementTakesThePointer) {
    // Canvas sort order beats scene order; within a canvas the later sibling is on top; a
    // graphic that is no raycast target lets the pointer through.
    load(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Recorder"}]},
      {"name": "Front", "components": [{"type": "Canvas", "sortOrder": 5}, {"type": "RectTransform"}], "children": [
        {"name": "Glass", "components": [{"type": "RectTransform", "sizeDelta": [1000, 1000]}, {"type": "Image", "raycastTarget": false}]},
        {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Receiver", "component": "Recorder", "method": "Tag", "args": [1]}]}]},
        {"name": "B", "components": [{"type": "RectTransform", "anchoredPosition": [30, 0]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Receiver", "component": "Recorder", "method": "Tag", "args": [2]}]}]}]},
      {"name": "Back", "components": [{"type": "Canvas", "sortOrder": 0}, {"type": "RectTransform"}], "children": [
        {"name": "C", "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Receiver", "component": "Recorder", "method": "Tag", "args": [3]}]}]}]}]})");
    struct Case {
        Vec2 at;
        const char* expect;
    } cases[] = {
        {{600, 360}, "tag 1"},  // only A
        {{650, 360}, "tag 2"},  // A and B overlap: B is later
        {{100, 100}, "tag 3"},  // only the back canvas
    };
    for (const Case& c : cases) {
        recorder().calls.clear();
        tap(c.at);
        EXPECT_EQ(recorder().calls, std::vector<std::string>{c.expect}) << c.at.x << "," << c.at.y;
    }
}

TEST_F(UiTest, SliderClampsAndReportsEveryChange) {
    GameObject& go = h.world().createObject("Slider");
    auto& s = go.addComponent<Slider>();
    std::vector<float> seen;
    s.onValueChanged.subscribe([&](float v) { seen.push_back(v); });
    s.setMinValue(0);
    s.setMaxValue(10);
    EXPECT_TRUE(seen.empty());  // value 0 stayed 0

    struct Step {
        const char* what;
        float arg;
        float value;
        std::vector<float> raised;
    } steps[] = {
        {"value", 15, 10, {10}},  // above the maximum: clamped, raised with the clamped value
        {"value", 10, 10, {}},    // no change, no event
        {"max", 4, 4, {4}},       // narrowing the range clamps again
        {"min", 6, 6, {6}},       // the minimum moves above the value
        {"max", 20, 6, {}},       // widening leaves the value alone
        {"value", -3, 6, {}},     // clamped to where it already is
        {"value", 7.6f, 7.6f, {7.6f}},
        {"whole", 1, 8, {8}},     // whole numbers round the value
    };
    for (const Step& st : steps) {
        seen.clear();
        std::string w = st.what;
        if (w == "value") s.setValue(st.arg);
        else if (w == "max") s.setMaxValue(st.arg);
        else if (w == "min") s.setMinValue(st.arg);
        else s.setWholeNumbers(st.arg != 0);
        EXPECT_FLOAT_EQ(s.value(), st.value) << w << " " << st.arg;
        EXPECT_EQ(seen, st.raised) << w << " " << st.arg;
    }
}

TEST_F(UiTest, SliderFromDataClampsSilentlyThenNotifiesItsBoundHandler) {
    // The settings panel's order: value first, then min, then max; each change is stored.
    load(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Recorder"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Sensi", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
          {"type": "Slider", "minValue": 1, "maxValue": 10, "value": 30,
           "onValueChanged": [{"target": "Receiver", "component": "Recorder", "method": "OnValue"}]}]}]}]})");
    auto* s = h.find<Slider>("UI/Sensi");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->value(), 10);
    EXPECT_TRUE(recorder().calls.empty());
    s->setValue(12);  // stored 12 is above the authored range
    s->setMinValue(2);
    s->setMaxValue(5);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"value 5.000000"});
    // Pressing at the slider's left quarter sets a quarter of the range.
    recorder().calls.clear();
    tap({540, 360});
    EXPECT_FLOAT_EQ(s->value(), 2.75f);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"value 2.750000"});
}

TEST_F(UiTest, DragFollowsThePointerThatWentDownOnTheElement) {
    load(R"({"objects": [
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Stick", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                          "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
                                         {"type": "Image"}, {"type": "DragProbe"}],
         "children": [{"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]}, {"type": "Image"}]}]}]}]})");
    auto* probe = h.find<DragProbe>("UI/Stick");
    ASSERT_NE(probe, nullptr);
    // The knob (a child without handlers) passes the press to the stick.
    input().queueTouch(7, TouchPhase::Began, {150, 150});
    input().queueTouch(8, TouchPhase::Began, {900, 400});  // a second, free finger
    h.step();
    input().queueTouch(7, TouchPhase::Moved, {200, 170});
    input().queueTouch(8, TouchPhase::Moved, {950, 420});
    h.step();
    input().queueTouch(7, TouchPhase::Moved, {400, 400});  // outside the stick: still its drag
    h.step();
    input().queueTouch(7, TouchPhase::Ended, {400, 400});
    h.step();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->drags, (std::vector<Vec2>{{200, 170}, {400, 400}}));
    EXPECT_EQ(probe->ends, 1);
    EXPECT_TRUE(h.world().system<EventSystem>().isPointerFree(8));
}

TEST_F(UiTest, ConsolePressAndReleaseHoldAnElement) {
    load(kButtons);
    Console console(h.world());
    auto run = [&](const char* line) { return nlohmann::json::parse(console.handleLine(line)); };
    auto pressed = run(R"({"cmd": "press", "path": "HUD/DefuseBtn"})");
    h.step(5);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"down"});
    auto released = run(R"({"cmd": "release", "path": "HUD/DefuseBtn"})");
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"down", "up"}));
    // Both answer alike: the element and the object that took the pointer.
    const nlohmann::json expected = {{"ok", true}, {"path", "HUD/DefuseBtn"}, {"target", "HUD/DefuseBtn"}};
    EXPECT_EQ(pressed, expected);
    EXPECT_EQ(released, expected);
    EXPECT_FALSE(run(R"({"cmd": "release", "path": "HUD/DefuseBtn"})")["ok"].get<bool>());
    auto label = run(R"({"cmd": "click", "path": "HUD/Label"})");
    EXPECT_FALSE(label["ok"].get<bool>());
    EXPECT_NE(label["error"].get<std::string>().find("not clickable"), std::string::npos);
    EXPECT_FALSE(run(R"({"cmd": "click", "path": "HUD/Nothing"})")["ok"].get<bool>());
}

TEST_F(UiTest, BadHandlerBindingIsALoadErrorNamingFileAndField) {
    LoadResult r = h.loadJson(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Recorder"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Receiver", "component": "Recorder", "method": "NoSuchMethod"}]}]}]}]})",
                              "bad-ui.json");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.message().find("bad-ui.json"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("onClick"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("NoSuchMethod"), std::string::npos) << r.message();
}

TEST_F(UiTest, CanvasScalesFromItsReferenceResolution) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1280, 720}, 0.5f, 1.f},
        {{2560, 1440}, 0.5f, 2.f},
        {{2560, 720}, 0.f, 2.f},   // fit the width
        {{2560, 720}, 1.f, 1.f},   // fit the height
        {{2560, 360}, 0.5f, 1.f},  // twice as wide, half as high: the log blend stays at 1
    };
    load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                         "pivot": [1, 1], "anchoredPosition": [-10, -20], "sizeDelta": [100, 50]}]},
      {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                      "pivot": [0.5, 0], "sizeDelta": [-40, 30]}]}]}]})");
    auto* canvas = h.find<Canvas>("UI");
    for (const Case& c : cases) {
        input().setScreenSize(c.screen);
        h.step();
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        float s = c.scale;
        Rect corner = h.find<RectTransform>("UI/Corner")->screenRect();
        EXPECT_NEAR(corner.x, c.screen.x - (10 + 100) * s, 1e-2f);
        EXPECT_NEAR(corner.y, c.screen.y - (20 + 50) * s, 1e-2f);
        EXPECT_NEAR(corner.width, 100 * s, 1e-2f);
        Rect bar = h.find<RectTransform>("UI/Bar")->screenRect();
        EXPECT_NEAR(bar.x, 20 * s, 1e-2f);
        EXPECT_NEAR(bar.width, c.screen.x - 40 * s, 1e-2f);
        EXPECT_NEAR(bar.y, 0, 1e-2f);
        EXPECT_NEAR(bar.height, 30 * s, 1e-2f);
    }
}

TEST_F(UiTest, HorizontalLayoutPlacesActiveChildrenInARow) {
    load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Row", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [400, 100]},
         {"type": "HorizontalLayoutGroup", "spacing": 10, "padding": {"left": 5, "top": 8},
          "childAlignment": 3}],
       "children": [
         {"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [50, 20]}]},
         {"name": "Off", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [70, 20]}]},
         {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [80, 40]}]}]}]}]})");
    h.step();
    Rect a = h.find<RectTransform>("UI/Row/A")->screenRect();
    Rect b = h.find<RectTransform>("UI/Row/B")->screenRect();
    // Middle-left: x from the left padding, centred in the 92-high inner area below the top pad.
    EXPECT_EQ(a, (Rect{5, 36, 50, 20}));
    EXPECT_EQ(b, (Rect{65, 26, 80, 40}));
    // The pass lays a row out again whenever something it reads changed: a child shown or
    // hidden, a child's size or place, the row's own size, a setting of the group.
    auto* row = h.find<HorizontalLayoutGroup>("UI/Row");
    auto bx = [&] { return h.find<RectTransform>("UI/Row/B")->screenRect().x; };
    h.find("UI/Row/Off")->setActive(true);
    h.step();
    EXPECT_FLOAT_EQ(bx(), 5 + 50 + 10 + 70 + 10);
    h.find<RectTransform>("UI/Row/A")->sizeDelta.x = 60;
    h.step();
    EXPECT_FLOAT_EQ(bx(), 5 + 60 + 10 + 70 + 10);
    h.find<RectTransform>("UI/Row/B")->anchoredPosition = {0, 0};  // moved by hand: put back
    h.step();
    EXPECT_FLOAT_EQ(bx(), 5 + 60 + 10 + 70 + 10);
    row->childAlignment = TextAnchor::MiddleRight;
    h.find<RectTransform>("UI/Row")->sizeDelta.x = 500;
    h.step();
    EXPECT_FLOAT_EQ(bx(), 500 - 80);
    row->childForceExpandWidth = true;  // shares the inner width (495 - 20) between the three
    h.step();
    EXPECT_FLOAT_EQ(bx(), 5 + 2 * (475 / 3.f + 10));
}

TEST_F(UiTest, PicturesThatCannotBeReadAreReportedNotFatal) {
    h.data().write("Pictures/garbage.png", "this is no picture");
    for (const char* path : {"Pictures/garbage", "Pictures/missing"}) {
        std::string error;
        EXPECT_EQ(Resources::load<Sprite>(path, &error), nullptr) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    auto solid = Sprite::solid(Color::red());
    EXPECT_EQ(solid->texture, nullptr);
    auto tex = Texture::fromPixels(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    auto whole = Sprite::fromTexture(tex);
    EXPECT_EQ(whole->rect, (Rect{0, 0, 2, 1}));
}

}  // namespace
}  // namespace engine
