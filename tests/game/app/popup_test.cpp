// The popup dialog on its shipped template: filling it, the answer buttons hidden and centred,
// actions that add up, visibility, and the keys that answer the topmost dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/app/popup_handler.h"
#include "tests/scenario/game_scene.h"

using game::PopupHandler;

namespace {

class Popup : public ::testing::Test {
protected:
    PopupHandler& make() {
        engine::GameObject& go = s.h.instantiate("Templates/UI/Popup");
        return *go.component<PopupHandler>();
    }
    static engine::Vec2 pos(const engine::Handle<engine::Button>& b) {
        return b->component<engine::RectTransform>()->anchoredPosition;
    }
    static bool shown(const engine::Handle<engine::Button>& b) { return b->gameObject().activeInHierarchy(); }
    void press(const char* key) {
        s.input().queueKey(key, true);
        s.h.step(1);
        s.input().queueKey(key, false);
        s.h.step(1);
    }
    // A finger tap at the element's centre, through the event system.
    void tap(engine::Component& element) {
        engine::layoutUi(s.h.world());
        engine::Vec2 at = element.component<engine::RectTransform>()->screenRect().center();
        auto& es = s.h.world().system<engine::EventSystem>();
        es.pointerDown(7, at);
        es.pointerUp(7, at);
    }

    scenario::GameScene s;
    std::vector<std::string> ran;
};

TEST_F(Popup, SetupFillsTheTextsAndKeepsTheTemplatesCaptions) {
    PopupHandler& p = make();
    const std::string caption = p.positiveBtnTxt->text;
    p.SetupPopup("Heading", "Message", [] {}, [] {});
    EXPECT_EQ(p.headingTxt->text, "Heading");
    EXPECT_EQ(p.msgTxt->text, "Message");
    EXPECT_EQ(p.positiveBtnTxt->text, caption);
    p.SetPositiveBtnTxt("GOT IT");
    p.SetNegativeBtnTxt("START");
    EXPECT_EQ(p.positiveBtnTxt->text, "GOT IT");
    EXPECT_EQ(p.negativeBtnTxt->text, "START");
}

// With one action the other button is hidden and the remaining one moves to the row's centre at
// its own height; with none both are hidden and the close button stays as the template has it.
TEST_F(Popup, SetupWithOneActionCentresTheOtherButtonAtItsHeight) {
    struct Case {
        bool positive, negative;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.positive) + std::to_string(c.negative));
        PopupHandler& p = make();
        const engine::Vec2 posBefore = pos(p.positiveBtn), negBefore = pos(p.negativeBtn);
        ASSERT_NE(posBefore.x, 0.f);
        ASSERT_NE(negBefore.x, 0.f);
        const bool closeBefore = shown(p.closeBtn);
        p.SetupPopup("h", "m", c.positive ? PopupHandler::Action([] {}) : nullptr,
                     c.negative ? PopupHandler::Action([] {}) : nullptr);
        EXPECT_EQ(shown(p.positiveBtn), c.positive);
        EXPECT_EQ(shown(p.negativeBtn), c.negative);
        if (c.positive) {
            EXPECT_EQ(pos(p.positiveBtn), engine::Vec2(0, posBefore.y));
        }
        if (c.negative) {
            EXPECT_EQ(pos(p.negativeBtn), engine::Vec2(0, negBefore.y));
        }
        EXPECT_EQ(shown(p.closeBtn), closeBefore);
        p.DestroyPopup();
        s.h.step(1);
    }
}

// Actions are added, never replaced: one click runs every one of them in the order added; a
// click on a button without a listener does nothing.
TEST_F(Popup, ActionsAddUpAndRunInOrder) {
    PopupHandler& p = make();
    p.SetupPopup("h", "m", [&] { ran.push_back("setup"); }, nullptr);
    p.SetPositiveBtnAction([&] { ran.push_back("first"); });
    p.SetPositiveBtnAction([&] { ran.push_back("second"); });
    p.SetCloseBtnAction([&] { ran.push_back("close"); });
    s.h.step(1);
    tap(*p.positiveBtn);
    EXPECT_EQ(ran, (std::vector<std::string>{"setup", "first", "second"}));
    tap(*p.closeBtn);
    EXPECT_EQ(ran.back(), "close");
    PopupHandler& bare = make();
    s.h.step(1);
    tap(*bare.positiveBtn);
    EXPECT_EQ(ran.size(), 4u);
}

// A fresh dialog is on screen yet reports hidden; showing and hiding switch the whole dialog and
// keep its texts and actions; toggling with the negation alternates.
TEST_F(Popup, VisibilityIsSetOnlyByShowAndHide) {
    PopupHandler& p = make();
    EXPECT_TRUE(p.gameObject().activeInHierarchy());
    EXPECT_FALSE(p.IsVisible());
    p.SetupPopup("Exit?", "m", [&] { ran.push_back("yes"); }, [] {});
    p.HidePopup();
    EXPECT_FALSE(p.gameObject().activeInHierarchy());
    p.SetPopupVisibility(true);
    EXPECT_TRUE(p.IsVisible());
    EXPECT_TRUE(p.gameObject().activeInHierarchy());
    p.SetPopupVisibility(!p.IsVisible());
    EXPECT_FALSE(p.IsVisible());
    p.SetPopupVisibility(!p.IsVisible());
    EXPECT_TRUE(p.IsVisible());
    EXPECT_EQ(p.headingTxt->text, "Exit?");
    s.h.step(1);
    tap(*p.positiveBtn);
    EXPECT_EQ(ran, (std::vector<std::string>{"yes"}));
}

TEST_F(Popup, DestroyRemovesTheDialogAtTheFramesEnd) {
    engine::Handle<PopupHandler> p(&make());
    p->DestroyPopup();
    EXPECT_TRUE(p);
    s.h.step(1);
    EXPECT_FALSE(p);
}

// Enter answers positive, Escape closes (a close button with an action) or else answers negative;
// a hidden button does not answer, and only the topmost dialog answers.
TEST_F(Popup, KeysAnswerTheTopmostDialog) {
    PopupHandler& below = make();
    below.SetupPopup("below", "m", [&] { ran.push_back("below+"); }, [&] { ran.push_back("below-"); });
    PopupHandler& top = make();
    top.SetupPopup("top", "m", [&] { ran.push_back("top+"); }, [&] { ran.push_back("top-"); });
    top.SetCloseBtnAction([&] { ran.push_back("top close"); });
    top.ShowCloseBtn();
    press("Return");
    press("Escape");
    EXPECT_EQ(ran, (std::vector<std::string>{"top+", "top close"})) << "the back key dismisses, it picks no answer";
    top.HideCloseBtn();
    press("Escape");
    EXPECT_EQ(ran.back(), "top-");
    top.HideNegativeBtn();
    ran.clear();
    press("Escape");
    EXPECT_TRUE(ran.empty()) << "neither negative nor close is shown";
    top.SetBackKeyAnswers(false);
    top.ShowCloseBtn();
    press("Escape");
    EXPECT_TRUE(ran.empty()) << "the owner handles the back key";
    top.HidePopup();
    press("Keypad Enter");
    EXPECT_EQ(ran, (std::vector<std::string>{"below+"}));
}

}  // namespace
