#pragma once
// WeaponBtnUI: one button of the shop's weapon row, on the root of the weapon button template.
// It shows a weapon's picture inside a frame; the shop swaps, tints and scales the frame to mark
// the weapon being viewed. A click (Btn_OnClick, bound to the button in the template) hands the
// weapon's name to the stored action; without one it does nothing.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game {

class WeaponBtnUI : public engine::Component {
public:
    using Action = std::function<void(const std::string& weaponName)>;  // empty: none

    engine::Handle<engine::Image> windowImg;  // the button's frame
    engine::Handle<engine::Image> weaponImg;  // the weapon picture
    std::string weaponName;                   // the weapon this button stands for ("" until Init)
    Action btnAction;                         // called with weaponName on a click
    engine::Handle<engine::Text> nameTxt;     // optional caption: the weapon's name, set by Init

    // Stores the name (and writes it into the caption) and sets the picture.
    void Init(const std::string& weaponName, std::shared_ptr<engine::Sprite> weaponSprite);
    void SetBtnAction(Action action);  // replaces any earlier action
    void SetImage(std::shared_ptr<engine::Sprite> sprite);
    // The frame's picture, tint and local scale (scaled about the frame's own pivot).
    void SetWindow(std::shared_ptr<engine::Sprite> sprite, engine::Color clr, engine::Vec3 scale);
    void Btn_OnClick();
};

void registerWeaponBtnUITypes();

}  // namespace game
