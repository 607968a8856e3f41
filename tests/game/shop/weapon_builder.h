#pragma once
// Weapons and catalogues made in code for the shop's tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "game/shop/weapon.h"
#include "game/shop/weapons_info.h"

namespace shoptest {

inline game::WeaponRef weapon(const std::string& name, int price, float damage = 10, int ammo = 100, int magazine = 10,
                              float inaccuracy = 0.5f, bool inShop = true, bool secondary = false) {
    auto w = std::make_shared<game::Weapon>();
    w->weaponName = name;
    w->price = price;
    w->damage = damage;
    w->ammo = ammo;
    w->magazineSize = magazine;
    w->inaccuracy = inaccuracy;
    w->availableInShop = inShop;
    w->isSecondary = secondary;
    return w;
}

// The weapon with its display model, a template of the data folder.
inline game::WeaponRef withModel(game::WeaponRef w, const std::string& model) {
    auto copy = std::make_shared<game::Weapon>(*w);
    copy->weaponModel = engine::Resources::load<engine::Template>(model);
    return copy;
}

inline std::shared_ptr<game::WeaponsInfo> catalogue(std::vector<game::WeaponRef> weapons) {
    auto info = std::make_shared<game::WeaponsInfo>();
    info->weapons = std::move(weapons);
    return info;
}

}  // namespace shoptest
