// The weapon catalogue: any text is a catalogue or a list of faults; a loaded one keeps the
// rules the game relies on.
#include <cstdlib>
#include <set>

#include "fuzz/support.h"
#include "game/shop/weapons_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string error;
    auto info = game::WeaponsInfo::FromJson(fuzz::text(data, size), "fuzz-catalogue.json", &error);
    if (!info) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::set<std::string> names;
    for (const auto& w : info->weapons) {
        if (!w || w->weaponName.empty() || !(w->inaccuracy > 0) || w->price < 0 || !names.insert(w->weaponName).second)
            std::abort();
        if (info->GetWeapon(w->weaponName) != w) std::abort();
    }
    info->ShopWeapons();
    info->SecondaryWeapon();
    info->BestDamageWeapon();
    info->BestAmmoWeapon();
    info->BestMagazineWeapon();
    info->BestAccuracyWeapon();
    return 0;
}
