#pragma once
// WeaponSelection: the weapon shop (scene "WeaponSelection"). A row of weapon buttons in price
// order, a display stand on which the viewed weapon's model turns, its name, four stat bars
// (damage, ammunition, magazine size, accuracy) and price, buy, equip, get-coins and back
// buttons, and the player's cash on top. Cash, ownership and the equipped weapon live in Prefs.
//
// Two weapons matter here: the viewed one (selectedWeapon: highlighted in the row, shown on the
// stand) and the equipped one (Prefs SelectedWeapon: the primary weapon of every mission). The
// first frame views the equipped one, which may be a weapon the shop does not list (shown then
// with no button highlighted), or none at all (the stand stays empty until a button is clicked).
//
// The viewed weapon's controls are in one of five states: not for sale (price 0 and not owned:
// no price, no buy, no equip), affordable (buy), too dear (neither), owned (equip), equipped
// (the mark). An owned weapon shows "OWNED" in its price's place. Buying records ownership, then
// takes the price; it does not equip. A stat bar
// fills to the weapon's value over a yardstick a little above the catalogue's best (damage +10%,
// ammunition +5% in whole rounds, accuracy +5%; magazine size exactly the best); a best of 0
// fills every bar of that stat to 0.
//
// Rewarded coins: get-coins plays a rewarded video through the advertising kit; a video watched
// to the end grants coinsPerVideo coins with a dialog and refreshes the cash and the viewed
// weapon's controls. The kit may answer after the shop is gone: the coins are then still
// credited through Prefs, and nothing of the old screen is touched.
//
// Desktop keys: Left and Right view the previous or next weapon of the row, Enter buys or
// equips the viewed weapon (as its button would), Escape goes back. Keys do nothing while a
// dialog or a rewarded video is up.
//
// Every handler plays the click first. Without Prefs (the scene started on its own) the shop
// shows the catalogue with no cash and nothing owned, and says so once in the log.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/shop/weapons_info.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Sprite;
class Template;
class Text;
}  // namespace engine

namespace game {

class InputBindings;

class WeaponBtnUI;

// What the viewed weapon's controls show.
enum class ShopControls { NOT_FOR_SALE, AFFORDABLE, TOO_DEAR, OWNED, EQUIPPED };

// The fill amounts of the four stat bars for `weapon`, against the catalogue's best weapons.
struct StatFills {
    float damage = 0, ammo = 0, magazineSize = 0, accuracy = 0;
};
StatFills statFills(const Weapon& weapon, const WeaponsInfo& catalogue);

class WeaponSelection : public engine::Component {
public:
    engine::Handle<engine::Text> cashTxt;                  // the player's cash
    std::shared_ptr<engine::Sprite> weaponBtnNrmlSprite;     // frame of a button not viewed
    std::shared_ptr<engine::Sprite> weaponBtnSelectedSprite; // frame of the viewed weapon's button
    engine::Color weaponBtnNrmlClr = engine::Color::white();
    engine::Color weaponBtnSelectedClr = engine::Color::white();
    engine::Handle<engine::GameObject> weaponsPresenter;  // the stand; the viewed model is its only child
    engine::Handle<engine::Text> weaponName;              // the viewed weapon's name
    engine::Handle<engine::Image> dmgBar;                 // stat bars, by fill amount
    engine::Handle<engine::Image> ammoBar;
    engine::Handle<engine::Image> magazineSizeBar;
    engine::Handle<engine::Image> accuracyBar;
    engine::Handle<engine::Text> weaponPriceTxt;  // inside its own label object, shown or hidden whole
    engine::Handle<engine::Button> buyWeaponBtn;
    engine::Handle<engine::Button> equipBtn;
    engine::Handle<engine::GameObject> equippedImg;       // the mark of the equipped weapon
    engine::Handle<engine::GameObject> ownedLabel;        // "OWNED", in the price's place for a weapon owned
    engine::Handle<engine::Text> coinsBtnTxt;             // "+<coinsPerVideo> COINS"
    engine::Handle<engine::GameObject> weaponBtnsHolder;  // layout container of the weapon buttons
    std::shared_ptr<engine::Template> weaponBtnPrefab;    // one button, with a WeaponBtnUI
    std::shared_ptr<engine::Template> popupPrefab;        // the dialog of the rewarded coins
    std::string videoNotRdyHeading;                       // dialog when no video is ready
    std::string videoNotRdyMsg;
    int coinsPerVideo = 0;  // coins granted per rewarded video watched to the end

    // Handlers bound to the scene's buttons.
    void BuyWeaponBtn_OnClick();
    void EquipBtn_OnClick();
    void GetCoinsBtn_OnClick();
    void BackBtn_OnClick();
    void SetCashTxt(const std::string& txt);

    // The controls `weapon` shows now (by price, cash, ownership and the equipped weapon).
    ShopControls Controls(const Weapon& weapon) const;
    const WeaponRef& SelectedWeapon() const { return selectedWeapon; }

protected:
    void onStart() override;
    void onTick() override;

private:
    friend void registerWeaponSelectionTypes();
    std::shared_ptr<InputBindings> keys_;
    struct WeaponBtn {
        engine::Handle<WeaponBtnUI> button;
        WeaponRef weapon;
    };

    void LoadWeaponBtns();
    void WeaponBtn_OnClick(const std::string& weaponName);
    void SelectWeapon(const WeaponRef& weapon);
    void SetWeaponInfo(const WeaponRef& weapon);
    bool BuyWeapon(const Weapon& weapon);  // true when it was bought
    void RefreshCashTxt();
    void ShowPriceOrOwned(bool forSale, bool owned);
    // Views the weapon `step` places along the row from the viewed one (the keys).
    void StepWeapon(int step);

    // Rewarded coins (rewarded_coins.cpp).
    void ShowRewardedAd();
    void CompleteMethod(bool completed, const std::string& advertiser);
    void GiveRewardedAd();
    void ShowOkDialog(const std::string& heading, const std::string& msg);

    // Console views of the run-time state.
    std::string SelectedWeaponName() const;
    std::vector<std::string> WeaponNames() const;
    std::string ControlsState() const;  // the viewed weapon's ShopControls by name; "" for none

    std::shared_ptr<WeaponsInfo> weaponsInfo;  // the catalogue, from the first frame
    WeaponRef selectedWeapon;                  // the viewed weapon; none at first
    std::vector<WeaponRef> weapons;            // the shop list, ascending by price
    std::vector<WeaponBtn> weaponBtnUIHandlers;  // which button shows which weapon
    bool videoShowing = false;  // a rewarded video asked for has not answered yet
};

void registerWeaponSelectionTypes();

}  // namespace game
