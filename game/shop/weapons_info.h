#pragma once
// The weapon catalogue: every weapon in authoring order, loaded once from the resource path
// "Data/Weapons/WeaponsInfo" (data/Data/Weapons/WeaponsInfo.json) and shared by everyone who
// loads it. Nobody modifies a loaded catalogue; every query builds its answer afresh.
//
// File format:
//   { "weapons": [ { "weaponName": "SMG", "weaponImage": "Pictures/Weapons/SMG",
//                    "weaponModel": "Templates/Weapons/SMG", "price": 0, "damage": 20,
//                    "ammo": 120, "magazineSize": 30, "inaccuracy": 0.3,
//                    "availableInShop": true, "isSecondary": false }, ... ] }
// Missing fields take the defaults of Weapon. Errors name the file and the field, e.g.
// "data/Data/Weapons/WeaponsInfo.json: /weapons/2/inaccuracy: must be greater than 0"; a
// catalogue with errors is not loaded. Weapon names must be unique (they key the ownership
// preferences).
//
// Names compare exactly (case-sensitive). Ties in the best-of queries go to the earliest weapon.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/resources.h"
#include "game/shop/weapon.h"

namespace game {

using WeaponRef = std::shared_ptr<const Weapon>;  // null means none

class WeaponsInfo : public engine::Resource {
public:
    static constexpr const char* k_resourcePath = "Data/Weapons/WeaponsInfo";

    std::vector<WeaponRef> weapons;  // authoring order; decides every tie

    // The shared catalogue; null (with the reason logged) when it cannot be loaded.
    static std::shared_ptr<WeaponsInfo> Load();
    // Parses a catalogue file's text. Null with `error` set (one line per fault) when it is bad.
    // `fileName` names the file in the messages.
    static std::shared_ptr<WeaponsInfo> FromJson(std::string_view text, const std::string& fileName, std::string* error);

    // The shop list: weapons with availableInShop, ascending by price (equal prices keep
    // authoring order).
    std::vector<WeaponRef> ShopWeapons() const;
    // The weapon named by Prefs' SelectedWeapon; none without a Prefs instance or a match.
    WeaponRef SelectedWeapon() const;
    WeaponRef SecondaryWeapon() const;     // first with isSecondary
    WeaponRef BestDamageWeapon() const;    // highest damage
    WeaponRef BestAmmoWeapon() const;      // highest ammo
    WeaponRef BestMagazineWeapon() const;  // highest magazineSize
    WeaponRef BestAccuracyWeapon() const;  // lowest inaccuracy
    WeaponRef GetWeapon(std::string_view weaponName) const;  // first exact match; none if absent
};

// Registers the Resources loader for WeaponsInfo (reads <data>/<path>.json).
void registerWeaponsInfoLoader();

}  // namespace game
