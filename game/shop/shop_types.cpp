/*
 * Runs the catalogue loader's registration first, then those of the three shop components, so one
 * call covers the shop.
 */
#include "game/shop/shop_types.h"

#include "game/shop/weapon_btn_ui.h"
#include "game/shop/weapon_presenter.h"
#include "game/shop/weapon_selection.h"
#include "game/shop/weapons_info.h"

namespace game {

void registerShopTypes() {
    registerWeaponsInfoLoader();
    registerWeaponBtnUITypes();
    registerWeaponPresenterTypes();
    registerWeaponSelectionTypes();
}

}  // namespace game
