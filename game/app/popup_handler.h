#pragma once
// PopupHandler: the game's one modal message box, on the root of the popup template: a heading,
// a message, up to two answer buttons (positive and negative, each with its caption and click
// actions) and a corner close button. A caller instantiates the template, fills it here and, as a
// rule, destroys it from one of its actions. The dialog itself does not pause the game, play
// sounds or switch scenes: the caller's actions do.
//
// Actions are added, never replaced: every SetupPopup with an action and every Set*BtnAction
// appends one more listener, and a click runs them in the order they were added. The two answer
// buttons share one row, anchored at its horizontal centre; hiding one moves the other to the
// centre (anchored x 0) at its own height.
//
// The template is stored active, so a fresh dialog is on screen although IsVisible reads false
// until ShowPopup or HidePopup is called.
//
// Keys answer the topmost dialog on screen: Enter (Return or the keypad's) clicks the positive
// button; Escape (a phone's back key) dismisses it: the close button when it is shown with an
// action, else the negative one (so the back key never picks an answer such as "START" where a
// close button leaves the choice open), else a bare close button. A hidden button does not
// answer. A dialog whose owner handles Escape itself (the main menu's exit dialog, which the
// back key toggles) is set not to answer it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class InputBindings;

class PopupHandler : public engine::Component {
public:
    using Action = std::function<void()>;  // empty: none

    engine::Handle<engine::Text> headingTxt;
    engine::Handle<engine::Text> msgTxt;
    engine::Handle<engine::Button> positiveBtn;     // "OK", "GOT IT", "WEAPONS" and the like
    engine::Handle<engine::Text> positiveBtnTxt;
    engine::Handle<engine::Button> negativeBtn;
    engine::Handle<engine::Text> negativeBtnTxt;
    engine::Handle<engine::Button> closeBtn;

    bool IsVisible() const { return isVisible; }

    // Heading and message; then each answer button gets its action, or is hidden without one
    // (the other one centred). The close button is left as it is.
    void SetupPopup(const std::string& heading, const std::string& msg, Action positiveAction, Action negativeAction);
    void SetHeading(const std::string& heading);
    void SetMessage(const std::string& msg);
    void SetPositiveBtnTxt(const std::string& txt);
    void SetNegativeBtnTxt(const std::string& txt);
    void SetPositiveBtnAction(Action action);
    void SetNegativeBtnAction(Action action);
    void SetCloseBtnAction(Action action);

    void SetPopupVisibility(bool visible);
    void ShowPopup();   // activates the dialog's root
    void HidePopup();   // deactivates it; texts and actions stay
    void HidePositiveBtn();
    void HideNegativeBtn();
    void ShowCloseBtn();
    void HideCloseBtn();
    void DestroyPopup();

    // False: Escape is left to the dialog's owner; Enter still answers.
    void SetBackKeyAnswers(bool answers) { backKeyAnswers = answers; }

protected:
    void onCreate() override;
    void onTick() override;

private:
    friend void registerPopupTypes();
    static void AddAction(engine::Button* button, Action action);
    // Deactivates `hide` and moves `keep` to the row's horizontal centre.
    static void HideAndCentre(engine::Button* hide, engine::Button* keep);
    bool IsTopmost() const;

    std::shared_ptr<InputBindings> keys_;
    bool isVisible = false;  // set only by ShowPopup and HidePopup
    bool backKeyAnswers = true;
};

void registerPopupTypes();

}  // namespace game
