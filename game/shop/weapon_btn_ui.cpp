/*
 * Keeps one shop button's name, picture, frame and click action. Init fills in what the button
 * stands for, SetWindow restyles the frame as the viewed weapon changes, and a click passes the
 * stored name to the action. Each widget is looked up through its handle when used and skipped if
 * absent.
 */
#include "game/shop/weapon_btn_ui.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace game {

void WeaponBtnUI::Init(const std::string& name, std::shared_ptr<engine::Sprite> weaponSprite) {
    weaponName = name;
    if (engine::Text* caption = nameTxt.get()) caption->text = name;
    SetImage(std::move(weaponSprite));
}

void WeaponBtnUI::SetBtnAction(Action action) { btnAction = std::move(action); }

void WeaponBtnUI::SetImage(std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* img = weaponImg.get()) img->sprite = std::move(sprite);
}

// All three values are replaced together, so a call with the normal look fully undoes the selected
// one.
void WeaponBtnUI::SetWindow(std::shared_ptr<engine::Sprite> sprite, engine::Color clr, engine::Vec3 scale) {
    engine::Image* frame = windowImg.get();
    if (!frame) return;
    frame->sprite = std::move(sprite);
    frame->color = clr;
    frame->gameObject().transform().setLocalScale(scale);
}

void WeaponBtnUI::Btn_OnClick() {
    // A copy: the action may replace itself (or destroy this button's screen) while it runs.
    if (Action action = btnAction) action(weaponName);
}

// The action is not registered: it is a C++ callable that code must supply through SetBtnAction.
void registerWeaponBtnUITypes() {
    engine::TypeRegistry::instance()
        .add<WeaponBtnUI>("WeaponBtnUI")
        .field("windowImg", &WeaponBtnUI::windowImg)
        .field("weaponImg", &WeaponBtnUI::weaponImg)
        .state("weaponName", &WeaponBtnUI::weaponName)
        .field("nameTxt", &WeaponBtnUI::nameTxt)
        .method("Init", &WeaponBtnUI::Init)
        .method("SetImage", &WeaponBtnUI::SetImage)
        .method("SetWindow", &WeaponBtnUI::SetWindow)
        .method("Btn_OnClick", &WeaponBtnUI::Btn_OnClick);
}

}  // namespace game
