/*
 * Runs the weapon shop screen: it fills a row of buttons from the catalogue, shows one viewed
 * weapon at a time, and turns clicks and keys into purchases and equipment changes. Viewing goes
 * through SelectWeapon, which repaints the row, swaps the model on the stand and then has
 * SetWeaponInfo refresh the bars, price and buttons. What those buttons show is derived from Prefs
 * by Controls, while a purchase or an equip writes Prefs first and then adjusts the affected
 * widgets itself. The catalogue, the shop list and the row must be ready, in that order, before
 * the first weapon is viewed; without a catalogue the screen stays inert.
 */
#include "game/shop/weapon_selection.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"
#include "game/rules/input_bindings.h"
#include "game/services/audio_manager.h"
#include "game/shop/weapon_btn_ui.h"

namespace game {

namespace {

// These small helpers skip an unset or dead handle, so a scene that leaves out a label, bar or
// button still runs.
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}
void setFill(const engine::Handle<engine::Image>& bar, float amount) {
    if (engine::Image* img = bar.get()) img->setFillAmount(amount);
}
void setActive(engine::GameObject* go, bool on) {
    if (go) go->setActive(on);
}
// Switches the button's whole object, so its caption and picture go with it.
void setActive(const engine::Handle<engine::Button>& b, bool on) {
    if (engine::Button* button = b.get()) button->gameObject().setActive(on);
}
// True when a player could click the button now; the Confirm key relies on it so that it cannot
// press a hidden or disabled one.
bool shown(const engine::Handle<engine::Button>& b) {
    engine::Button* button = b.get();
    return button && button->isActiveAndEnabled() && button->interactable;
}

// value / yardstick, or 0 when there is no yardstick (a best of 0): the bar shows empty rather
// than a division by zero.
float ratio(float value, float yardstick) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(yardstick > 0) || !std::isfinite(yardstick)) return 0;
    return value / yardstick;
}

const engine::Vec3 kNormalFrameScale{1, 1, 1};
const engine::Vec3 kSelectedFrameScale{1.1f, 1.4f, 1};

}  // namespace

// Each bar compares the weapon with the catalogue's best for that one statistic, so the four
// yardsticks may come from four different weapons. A best that is not found leaves its bar at 0.
StatFills statFills(const Weapon& weapon, const WeaponsInfo& catalogue) {
    StatFills f;
    if (WeaponRef best = catalogue.BestDamageWeapon()) {
        const float d = best->damage;
        // With a best damage of 40 the yardstick is 44: a weapon of 22 fills half the bar, and the
        // best one about 0.91.
        f.damage = ratio(weapon.damage, d + d * 10.f / 100.f);
    }
    if (WeaponRef best = catalogue.BestAmmoWeapon()) {
        const int a = best->ammo;
        // Integer division drops the fraction: a best of 90 gives 90 + 4 = 94. Below 20 rounds the
        // 5% comes to 0, so the best weapon then fills its bar completely.
        f.ammo = ratio(float(weapon.ammo), float(a + (a * 5) / 100));  // whole rounds
    }
    if (WeaponRef best = catalogue.BestMagazineWeapon()) f.magazineSize = ratio(float(weapon.magazineSize), float(best->magazineSize));
    if (WeaponRef best = catalogue.BestAccuracyWeapon()) {
        // Lower inaccuracy is better, so the reciprocals are compared. With a best of 0.5, i is 2
        // and the yardstick 2.1; a weapon of 1.0 fills 1 / 2.1, about 0.48. The divisions rely on
        // the catalogue's rule that inaccuracy is above 0.
        const float i = 1.f / best->inaccuracy;
        f.accuracy = ratio(1.f / weapon.inaccuracy, i + i * 5.f / 100.f);
    }
    return f;
}

// ------------------------------------------------------------------ first frame

void WeaponSelection::onStart() {
    // The display stand turns in game time, so a clock left stopped by an earlier scene would
    // freeze it.
    world().clock().timeScale = 1;
    keys_ = InputBindings::Load();
    weaponsInfo = WeaponsInfo::Load();  // logs why when it cannot
    // Nothing is viewed and the row stays empty; onTick and the click handlers test for this state
    // themselves.
    if (!weaponsInfo) return;
    weapons = weaponsInfo->ShopWeapons();
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(1);
    if (!Prefs::Instance())
        engine::Log::warning("WeaponSelection: no Prefs (the scene was started on its own, not from MainMenu): "
                             "no cash, nothing owned, nothing is kept");
    RefreshCashTxt();
    setText(coinsBtnTxt, "+" + std::to_string(coinsPerVideo) + " COINS");
    // The row has to exist before the first SelectWeapon, which highlights the viewed weapon's
    // button by walking it.
    LoadWeaponBtns();
    // With no equipped weapon this call returns at once, since selectedWeapon is also none, and
    // the buttons keep the look their template gave them.
    SelectWeapon(weaponsInfo->SelectedWeapon());
}

void WeaponSelection::LoadWeaponBtns() {
    engine::GameObject* holder = weaponBtnsHolder.get();
    if (!holder || !weaponBtnPrefab) {
        engine::Log::warning("WeaponSelection: no weaponBtnsHolder or weaponBtnPrefab: the shop shows no weapon buttons");
        return;
    }
    // The actions are stored in the buttons, so they hold a weak handle and do nothing once the
    // shop is gone.
    engine::Handle<WeaponSelection> self(this);
    for (const WeaponRef& weapon : weapons) {
        engine::GameObject& go = engine::instantiate(*weaponBtnPrefab, &holder->transform());
        go.setName(weapon->weaponName);  // a path per weapon for the console: "*/<holder>/<weapon name>"
        WeaponBtnUI* btn = go.component<WeaponBtnUI>();
        // An instance without a WeaponBtnUI stays in the row, but shows no weapon picture from
        // here and is never highlighted.
        if (!btn) continue;
        weaponBtnUIHandlers.push_back({engine::Handle<WeaponBtnUI>(btn), weapon});
        btn->Init(weapon->weaponName, weapon->weaponImage);
        btn->SetBtnAction([self](const std::string& name) {
            if (WeaponSelection* shop = self.get()) shop->WeaponBtn_OnClick(name);
        });
    }
}

// ------------------------------------------------------------------ viewing a weapon

void WeaponSelection::WeaponBtn_OnClick(const std::string& name) {
    playButtonSound();
    if (weaponsInfo) SelectWeapon(weaponsInfo->GetWeapon(name));
}

void WeaponSelection::SelectWeapon(const WeaponRef& weapon) {
    // Viewing the same weapon again rebuilds nothing and refreshes nothing. Code that changes cash
    // or ownership must therefore call SetWeaponInfo or set the controls itself, as the rewarded
    // coins and the purchase do.
    if (weapon == selectedWeapon) return;
    selectedWeapon = weapon;
    // Every button is repainted, not just the two that change, so no record of the previously
    // viewed one is needed.
    for (const WeaponBtn& b : weaponBtnUIHandlers) {
        WeaponBtnUI* btn = b.button.get();
        if (!btn) continue;
        if (b.weapon == selectedWeapon) btn->SetWindow(weaponBtnSelectedSprite, weaponBtnSelectedClr, kSelectedFrameScale);
        else btn->SetWindow(weaponBtnNrmlSprite, weaponBtnNrmlClr, kNormalFrameScale);
    }
    if (engine::GameObject* stand = weaponsPresenter.get()) {
        // The old model goes at the frame's end; hidden now, so the two never show together.
        const std::vector<engine::Transform*> old = stand->transform().children();
        // Walks a copy of the child list, so removing children cannot disturb the loop.
        for (engine::Transform* child : old) {
            child->gameObject().setActive(false);
            world().destroy(child->gameObject());
        }
        // A weapon without a model leaves the stand empty; its name, bars and controls are still
        // shown.
        if (weapon && weapon->weaponModel) engine::instantiate(*weapon->weaponModel, &stand->transform());
    }
    SetWeaponInfo(weapon);
}

// Ownership is tested before price, so an owned weapon with price 0 is still OWNED or EQUIPPED
// rather than NOT_FOR_SALE.
ShopControls WeaponSelection::Controls(const Weapon& weapon) const {
    const Prefs* prefs = Prefs::Instance();
    if (prefs && prefs->HasWeapon(weapon.weaponName))
        return prefs->SelectedWeapon() == weapon.weaponName ? ShopControls::EQUIPPED : ShopControls::OWNED;
    if (weapon.price == 0) return ShopControls::NOT_FOR_SALE;
    const int cash = prefs ? prefs->CurrentCash() : 0;
    // Exact cash is enough: at a price of 500, cash of 500 is AFFORDABLE and 499 is TOO_DEAR.
    return cash >= weapon.price ? ShopControls::AFFORDABLE : ShopControls::TOO_DEAR;
}

// Changes neither the viewed weapon nor Prefs, so it can be called again whenever cash or
// ownership has changed.
void WeaponSelection::SetWeaponInfo(const WeaponRef& weapon) {
    if (!weapon || !weaponsInfo) return;  // nothing viewed: the labels stay as they are
    setText(weaponName, weapon->weaponName);

    const StatFills fills = statFills(*weapon, *weaponsInfo);
    setFill(dmgBar, fills.damage);
    setFill(ammoBar, fills.ammo);
    setFill(magazineSizeBar, fills.magazineSize);
    setFill(accuracyBar, fills.accuracy);

    const ShopControls controls = Controls(*weapon);
    const bool owned = controls == ShopControls::OWNED || controls == ShopControls::EQUIPPED;
    if (engine::Text* price = weaponPriceTxt.get()) {
        // For price 0 the old number stays in the text, but ShowPriceOrOwned hides the label
        // around it.
        if (weapon->price != 0) price->text = std::to_string(weapon->price);
    }
    ShowPriceOrOwned(weapon->price != 0, owned);

    // The three conditions exclude one another, so at most one of buy, equip and the equipped mark
    // is on; NOT_FOR_SALE and TOO_DEAR turn all three off.
    setActive(buyWeaponBtn, controls == ShopControls::AFFORDABLE);
    setActive(equipBtn, controls == ShopControls::OWNED);
    setActive(equippedImg.get(), controls == ShopControls::EQUIPPED);
}

// An owned weapon shows "OWNED" where its price was (a label of its own; without one, the price
// stays); a weapon for sale shows its price; one neither owned nor for sale shows neither.
void WeaponSelection::ShowPriceOrOwned(bool forSale, bool owned) {
    engine::Text* price = weaponPriceTxt.get();
    // The text's parent is the label object, which is switched as a whole so that anything beside
    // the number goes with it.
    engine::Transform* label = price ? price->transform().parent() : nullptr;
    const bool ownedShown = owned && ownedLabel;
    setActive(label ? &label->gameObject() : nullptr, forSale && !ownedShown);
    setActive(ownedLabel.get(), ownedShown);
}

// ------------------------------------------------------------------ buying, equipping, back

void WeaponSelection::BuyWeaponBtn_OnClick() {
    playButtonSound();
    Prefs* prefs = Prefs::Instance();
    // BuyWeapon does not look at ownership, so this test is what keeps a weapon from being paid
    // for twice.
    if (!selectedWeapon || !prefs || prefs->HasWeapon(selectedWeapon->weaponName)) return;
    // Only a purchase that went through turns buy into equip: a weapon that is too dear or not
    // for sale keeps its controls.
    if (!BuyWeapon(*selectedWeapon)) return;
    RefreshCashTxt();
    // The weapon counts as for sale here because BuyWeapon refuses price 0.
    ShowPriceOrOwned(true, true);
    setActive(buyWeaponBtn, false);
    setActive(equipBtn, true);
}

// All checks come before the first write, so false means Prefs is unchanged. Cash of 500 and a
// price of 300 leave 200; since cash must cover the price, the balance cannot fall below 0.
bool WeaponSelection::BuyWeapon(const Weapon& weapon) {
    Prefs* prefs = Prefs::Instance();
    if (!prefs || weapon.price == 0) return false;  // price 0: not for sale
    const int cash = prefs->CurrentCash();
    if (cash < weapon.price) return false;
    prefs->SetHasWeaponStatus(weapon.weaponName, true);
    prefs->SetCurrentCash(cash - weapon.price);
    return true;
}

void WeaponSelection::EquipBtn_OnClick() {
    playButtonSound();
    Prefs* prefs = Prefs::Instance();
    // Only an owned weapon may become the equipped one, whatever state the button was in when
    // clicked.
    if (!selectedWeapon || !prefs || !prefs->HasWeapon(selectedWeapon->weaponName)) return;
    prefs->SetSelectedWeapon(selectedWeapon->weaponName);
    // Only the viewed weapon's widgets need changing: the weapon equipped before gets its equip
    // button back when it is next viewed, because Controls reads Prefs afresh.
    setActive(equippedImg.get(), true);
    setActive(equipBtn, false);
}

void WeaponSelection::BackBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToMainMenu();
}

void WeaponSelection::SetCashTxt(const std::string& txt) { setText(cashTxt, txt); }

void WeaponSelection::RefreshCashTxt() {
    const Prefs* prefs = Prefs::Instance();
    SetCashTxt(std::to_string(prefs ? prefs->CurrentCash() : 0));
}

// ------------------------------------------------------------------ desktop keys

void WeaponSelection::onTick() {
    // The world is searched for a dialog last, only when nothing cheaper has already ruled the
    // keys out.
    if (!weaponsInfo || !keys_ || videoShowing || world().findComponent<PopupHandler>()) return;  // a dialog answers its own keys
    const engine::Input& in = world().system<engine::Input>();
    // The chain lets one action through per frame, Back first.
    if (keys_->Down(Action::Back, in)) {
        BackBtn_OnClick();
    } else if (keys_->Down(Action::Confirm, in)) {
        // Clicking the button itself runs the same handler as the mouse. Buying makes the equip
        // button appear, but the else keeps the same press from also equipping the weapon.
        if (shown(buyWeaponBtn)) buyWeaponBtn->click();
        else if (shown(equipBtn)) equipBtn->click();
    } else if (keys_->Down(Action::Previous, in)) {
        StepWeapon(-1);
    } else if (keys_->Down(Action::Next, in)) {
        StepWeapon(1);
    }
}

void WeaponSelection::StepWeapon(int step) {
    if (weapons.empty()) return;
    const int count = int(weapons.size());
    // -1 stands for a viewed weapon that is not in the row, or for none viewed.
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (weapons[size_t(i)] == selectedWeapon) at = i;
    // A viewed weapon off the row (one the shop does not list): Right starts at the first
    // button, Left at the last. The row's ends stop the walk.
    const int next = at < 0 ? (step > 0 ? 0 : count - 1) : at + step;
    // With five weapons, Next on index 4 gives 5 and is ignored without a click sound. From off
    // the row, Previous gives index 4 and Next index 0.
    if (next < 0 || next >= count) return;
    // Goes through the click handler, so a key step sounds and behaves like a click on that
    // button.
    WeaponBtn_OnClick(weapons[size_t(next)]->weaponName);
}

// ------------------------------------------------------------------ console views

std::string WeaponSelection::SelectedWeaponName() const { return selectedWeapon ? selectedWeapon->weaponName : ""; }

std::vector<std::string> WeaponSelection::WeaponNames() const {
    std::vector<std::string> names;
    for (const WeaponRef& w : weapons) names.push_back(w->weaponName);
    return names;
}

// Worked out anew from Prefs at each call, not read back from the buttons on screen.
std::string WeaponSelection::ControlsState() const {
    if (!selectedWeapon) return "";
    switch (Controls(*selectedWeapon)) {
    case ShopControls::NOT_FOR_SALE: return "NOT_FOR_SALE";
    case ShopControls::AFFORDABLE: return "AFFORDABLE";
    case ShopControls::TOO_DEAR: return "TOO_DEAR";
    case ShopControls::OWNED: return "OWNED";
    case ShopControls::EQUIPPED: return "EQUIPPED";
    }
    return "";
}

// The header makes this function a friend of the class, which lets it name private members such as
// weaponsInfo and ControlsState. The strings are separate from the C++ names, so renaming a member
// does not change the name it is registered under.
void registerWeaponSelectionTypes() {
    engine::TypeRegistry::instance()
        .add<WeaponSelection>("WeaponSelection")
        .field("cashTxt", &WeaponSelection::cashTxt)
        .field("weaponBtnNrmlSprite", &WeaponSelection::weaponBtnNrmlSprite)
        .field("weaponBtnSelectedSprite", &WeaponSelection::weaponBtnSelectedSprite)
        .field("weaponBtnNrmlClr", &WeaponSelection::weaponBtnNrmlClr)
        .field("weaponBtnSelectedClr", &WeaponSelection::weaponBtnSelectedClr)
        .field("weaponsPresenter", &WeaponSelection::weaponsPresenter)
        .field("weaponName", &WeaponSelection::weaponName)
        .field("dmgBar", &WeaponSelection::dmgBar)
        .field("ammoBar", &WeaponSelection::ammoBar)
        .field("magazineSizeBar", &WeaponSelection::magazineSizeBar)
        .field("accuracyBar", &WeaponSelection::accuracyBar)
        .field("weaponPriceTxt", &WeaponSelection::weaponPriceTxt)
        .field("ownedLabel", &WeaponSelection::ownedLabel)
        .field("buyWeaponBtn", &WeaponSelection::buyWeaponBtn)
        .field("equipBtn", &WeaponSelection::equipBtn)
        .field("equippedImg", &WeaponSelection::equippedImg)
        .field("coinsBtnTxt", &WeaponSelection::coinsBtnTxt)
        .field("weaponBtnsHolder", &WeaponSelection::weaponBtnsHolder)
        .field("weaponBtnPrefab", &WeaponSelection::weaponBtnPrefab)
        .field("popupPrefab", &WeaponSelection::popupPrefab)
        .field("videoNotRdyHeading", &WeaponSelection::videoNotRdyHeading)
        .field("videoNotRdyMsg", &WeaponSelection::videoNotRdyMsg)
        .field("coinsPerVideo", &WeaponSelection::coinsPerVideo)
        .state("weaponsInfo", &WeaponSelection::weaponsInfo)
        .state("selectedWeapon", &WeaponSelection::SelectedWeaponName, nullptr)
        .state("weapons", &WeaponSelection::WeaponNames, nullptr)
        .state("controls", &WeaponSelection::ControlsState, nullptr)
        .state("videoShowing", &WeaponSelection::videoShowing)
        .method("BuyWeaponBtn_OnClick", &WeaponSelection::BuyWeaponBtn_OnClick)
        .method("EquipBtn_OnClick", &WeaponSelection::EquipBtn_OnClick)
        .method("GetCoinsBtn_OnClick", &WeaponSelection::GetCoinsBtn_OnClick)
        .method("BackBtn_OnClick", &WeaponSelection::BackBtn_OnClick)
        .method("SetCashTxt", &WeaponSelection::SetCashTxt);
}

}  // namespace game
