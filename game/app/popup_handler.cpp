/*
 * Fills, shows and answers a modal dialog whose labels and buttons are reached through handles,
 * where one that yields null is skipped. Callers set texts and append click actions; the hide
 * calls also re-centre the remaining answer button. Each tick turns a confirm or back key into a
 * click on one of those buttons, so keys and pointer run the same listeners. With several dialogs
 * up, only the topmost one reacts.
 */
#include "game/app/popup_handler.h"

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/rules/input_bindings.h"

namespace game {

namespace {
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}
void setActive(const engine::Handle<engine::Button>& b, bool on) {
    if (engine::Button* button = b.get()) button->gameObject().setActive(on);
}
bool shown(const engine::Handle<engine::Button>& b) {
    engine::Button* button = b.get();
    return button && button->isActiveAndEnabled() && button->interactable;
}
// The shown() test must come first: it rejects a null button, which makes the dereferences after
// it valid.
bool acts(const engine::Handle<engine::Button>& b) {
    return shown(b) && (!b->onClick.empty() || !b->onClickBindings.empty());
}
}  // namespace

// A button without an action is hidden, and without either action both are. A button hidden by an
// earlier call is not activated again here, nor is its old x position restored.
void PopupHandler::SetupPopup(const std::string& heading, const std::string& msg, Action positiveAction,
                              Action negativeAction) {
    SetHeading(heading);
    SetMessage(msg);
    if (positiveAction) SetPositiveBtnAction(std::move(positiveAction));
    else HidePositiveBtn();
    if (negativeAction) SetNegativeBtnAction(std::move(negativeAction));
    else HideNegativeBtn();
}

void PopupHandler::SetHeading(const std::string& heading) { setText(headingTxt, heading); }
void PopupHandler::SetMessage(const std::string& msg) { setText(msgTxt, msg); }
void PopupHandler::SetPositiveBtnTxt(const std::string& txt) { setText(positiveBtnTxt, txt); }
void PopupHandler::SetNegativeBtnTxt(const std::string& txt) { setText(negativeBtnTxt, txt); }

// An empty action is dropped, because calling an empty std::function on a click would throw.
void PopupHandler::AddAction(engine::Button* button, Action action) {
    if (button && action) button->addListener(std::move(action));
}
void PopupHandler::SetPositiveBtnAction(Action action) { AddAction(positiveBtn.get(), std::move(action)); }
void PopupHandler::SetNegativeBtnAction(Action action) { AddAction(negativeBtn.get(), std::move(action)); }
void PopupHandler::SetCloseBtnAction(Action action) { AddAction(closeBtn.get(), std::move(action)); }

void PopupHandler::SetPopupVisibility(bool visible) {
    if (visible) ShowPopup();
    else HidePopup();
}

void PopupHandler::ShowPopup() {
    gameObject().setActive(true);
    isVisible = true;
}

void PopupHandler::HidePopup() {
    gameObject().setActive(false);
    isVisible = false;
}

// Hiding comes before the check of `keep`, so a dialog with a single answer button can still hide
// it.
void PopupHandler::HideAndCentre(engine::Button* hide, engine::Button* keep) {
    if (hide) hide->gameObject().setActive(false);
    if (!keep) return;
    if (auto* rt = keep->component<engine::RectTransform>()) rt->anchoredPosition.x = 0;
}
void PopupHandler::HidePositiveBtn() { HideAndCentre(positiveBtn.get(), negativeBtn.get()); }
void PopupHandler::HideNegativeBtn() { HideAndCentre(negativeBtn.get(), positiveBtn.get()); }

void PopupHandler::ShowCloseBtn() { setActive(closeBtn, true); }
void PopupHandler::HideCloseBtn() { setActive(closeBtn, false); }

void PopupHandler::DestroyPopup() { world().destroy(gameObject()); }

// Drawn last, so on top: the highest canvas sort order, then the latest in scene order.
bool PopupHandler::IsTopmost() const {
    // A dialog with no canvas above it ranks as sort order 0.
    auto order = [](const PopupHandler& p) {
        const engine::Canvas* c = p.componentInParent<engine::Canvas>();
        return c ? c->sortOrder : 0;
    };
    const PopupHandler* top = nullptr;
    // The >= lets a later dialog win a tie: with sort orders 0, 5, 5 the third ends up on top.
    // Dialogs already waiting for destruction are passed over, so the one beneath can answer.
    for (const PopupHandler* p : world().findComponents<PopupHandler>())
        if (p->isActiveAndEnabled() && !p->gameObject().isWaitingForDestroy() && (!top || order(*p) >= order(*top)))
            top = p;
    return top == this;
}

void PopupHandler::onCreate() { keys_ = InputBindings::Load(); }

void PopupHandler::onTick() {
    const engine::Input& in = world().system<engine::Input>();
    // Inside this class plain Action is the callback alias, hence the game:: qualifier for the key
    // action.
    const bool enter = keys_ && keys_->Down(game::Action::Confirm, in);
    const bool escape = keys_ && keys_->Down(game::Action::Back, in) && backKeyAnswers;
    // The keys are tested first, so the search through all dialogs runs only when one was pressed.
    if ((!enter && !escape) || !IsTopmost()) return;
    engine::Button* answer = nullptr;
    // Enter wins if both keys are down, and does nothing when the positive button is not shown.
    if (enter) answer = shown(positiveBtn) ? positiveBtn.get() : nullptr;
    else if (acts(closeBtn)) answer = closeBtn.get();
    else if (shown(negativeBtn)) answer = negativeBtn.get();
    else if (shown(closeBtn)) answer = closeBtn.get();
    // The click stays last, since a listener may destroy this dialog.
    if (answer) answer->click();
}

void registerPopupTypes() {
    // isVisible is registered without a setter, and the methods that take an Action are not
    // listed.
    engine::TypeRegistry::instance()
        .add<PopupHandler>("PopupHandler")
        .field("headingTxt", &PopupHandler::headingTxt)
        .field("msgTxt", &PopupHandler::msgTxt)
        .field("positiveBtn", &PopupHandler::positiveBtn)
        .field("positiveBtnTxt", &PopupHandler::positiveBtnTxt)
        .field("negativeBtn", &PopupHandler::negativeBtn)
        .field("negativeBtnTxt", &PopupHandler::negativeBtnTxt)
        .field("closeBtn", &PopupHandler::closeBtn)
        .property("isVisible", &PopupHandler::IsVisible, nullptr)
        .state("backKeyAnswers", &PopupHandler::backKeyAnswers)
        .method("SetHeading", &PopupHandler::SetHeading)
        .method("SetMessage", &PopupHandler::SetMessage)
        .method("SetPositiveBtnTxt", &PopupHandler::SetPositiveBtnTxt)
        .method("SetNegativeBtnTxt", &PopupHandler::SetNegativeBtnTxt)
        .method("SetPopupVisibility", &PopupHandler::SetPopupVisibility)
        .method("ShowPopup", &PopupHandler::ShowPopup)
        .method("HidePopup", &PopupHandler::HidePopup)
        .method("HidePositiveBtn", &PopupHandler::HidePositiveBtn)
        .method("HideNegativeBtn", &PopupHandler::HideNegativeBtn)
        .method("ShowCloseBtn", &PopupHandler::ShowCloseBtn)
        .method("HideCloseBtn", &PopupHandler::HideCloseBtn)
        .method("DestroyPopup", &PopupHandler::DestroyPopup);
}

}  // namespace game
