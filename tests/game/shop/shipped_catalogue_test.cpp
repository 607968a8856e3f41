/*
 * Checks the weapon catalogue in the data folder against what the rest of the game relies on. The
 * fixture registers the types and sets the data root, then one test loads the catalogue and checks
 * each weapon, the secondary weapon and the shop list. The default weapon is read from the main
 * menu's scene file, so a rename in either file alone fails here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/resources.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"
#include "game/shop/weapons_info.h"

using game::WeaponRef;
using game::WeaponsInfo;

namespace {

const std::string kData = std::string(TD_SOURCE_DIR) + "/data";

class ShippedCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Resources::setDataRoot(kData);
    }
};

// The default weapon as the first scene's Prefs object sets it.
std::string defaultWeaponOfMainMenu() {
    std::ifstream in(kData + "/Scenes/MainMenu.json");
    std::stringstream text;
    text << in.rdbuf();
    // Parsing runs with exceptions off: a missing or broken scene file gives a value that is not
    // an object, the walk is skipped and the empty name fails the caller's comparison.
    auto scene = nlohmann::json::parse(text.str(), nullptr, false);
    std::string found;
    // A std::function, since the lambda has to call itself for child objects. If several Prefs
    // components exist, the last one visited wins.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& obj) {
        for (const auto& c : obj.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Prefs") found = c.value("defaultWeapon", "");
        for (const auto& ch : obj.value("children", nlohmann::json::array())) walk(ch);
    };
    if (scene.is_object())
        for (const auto& o : scene.value("objects", nlohmann::json::array())) walk(o);
    return found;
}

TEST_F(ShippedCatalogue, LoadsOnceAndMeetsWhatTheGameExpects) {
    std::string error;
    auto info = engine::Resources::load<WeaponsInfo>(WeaponsInfo::k_resourcePath, &error);
    ASSERT_NE(info, nullptr) << error;
    // This compares pointers, so a second copy with equal contents would fail.
    EXPECT_EQ(WeaponsInfo::Load(), info);  // one shared instance

    std::vector<std::string> names;
    for (const WeaponRef& w : info->weapons) {
        SCOPED_TRACE(w->weaponName);
        names.push_back(w->weaponName);
        EXPECT_GT(w->inaccuracy, 0.f);
        EXPECT_GT(w->damage, 0.f);
        EXPECT_GT(w->magazineSize, 0);
        // A weapon must come with at least one full magazine.
        EXPECT_GE(w->ammo, w->magazineSize);
        EXPECT_NE(w->weaponImage, nullptr);
        EXPECT_NE(w->weaponModel, nullptr);
        EXPECT_EQ(w->name(), w->weaponName);
    }
    // The player's weapon objects carry these same names.
    EXPECT_EQ(names, (std::vector<std::string>{"Pistol", "SMG", "Shotgun", "Assault Rifle", "Sniper Rifle", "LMG"}));

    WeaponRef secondary = info->SecondaryWeapon();
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->weaponName, "Pistol");
    EXPECT_FALSE(secondary->availableInShop);

    const std::string def = defaultWeaponOfMainMenu();
    EXPECT_EQ(def, "SMG");
    WeaponRef start = info->GetWeapon(def);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->price, 0);
    EXPECT_TRUE(start->availableInShop);

    // The shop: the starting weapon first, then everything for sale at rising prices.
    auto shop = info->ShopWeapons();
    // Six weapons less the Pistol, which is not offered. The size is asserted first because
    // front() needs a list that is not empty.
    ASSERT_EQ(shop.size(), 5u);
    EXPECT_EQ(shop.front(), start);
    for (size_t i = 1; i < shop.size(); ++i) {
        SCOPED_TRACE(shop[i]->weaponName);
        // The rise is strict: two equal prices fail, and since the first weapon costs 0 no other
        // one in the shop can be free.
        EXPECT_GT(shop[i]->price, shop[i - 1]->price);
    }
}

}  // namespace
