// The weapon shop driven through the automation console, as a script or a bot drives it: from
// the main menu into the shop, buy and equip a weapon, earn coins from a video, go back, and
// find the purchase and the selection stored, where the next mission reads its weapon.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/shop/weapons_info.h"
#include "tests/scenario/console_client.h"
#include "tests/scenario/shell_scene.h"

using J = nlohmann::json;

namespace {

class ShopConsole : public ::testing::Test {
protected:
    J ask(const J& line) { return c.ask(line); }
    J value(const std::string& path, const std::string& component, const std::string& field) {
        return c.get(path, component, field);
    }
    void click(const std::string& path) { c.click(path); }
    void step(int frames) { c.step(frames); }
    J shop(const std::string& field) { return value("Canvas", "WeaponSelection", field); }

    scenario::ShellScene s;
    scenario::ConsoleClient c{s.world()};
};

TEST_F(ShopConsole, BuyEquipEarnCoinsAndGoBack) {
    ASSERT_TRUE(s.loaded);
    ask({{"cmd", "prefs_set"}, {"key", "Cash"}, {"value", 1480}, {"type", "int"}});
    ask({{"cmd", "load"}, {"scene", "WeaponSelection"}});
    step(1);
    ASSERT_EQ(ask({{"cmd", "scene"}})["scene"], "WeaponSelection");
    EXPECT_EQ(shop("weapons"), J::array({"SMG", "Shotgun", "Assault Rifle", "Sniper Rifle", "LMG"}));
    EXPECT_EQ(shop("selectedWeapon"), "SMG");
    EXPECT_EQ(value("Canvas/TopBar/Cash/Amount", "Text", "text"), "1480");

    // Too dear by 20: a video's coins make it affordable, the dialog closes with its OK.
    click("Canvas/WeaponBtns/Shotgun");
    EXPECT_EQ(shop("controls"), "TOO_DEAR");
    ask({{"cmd", "ads_set"}, {"rewardedReady", true}, {"rewardedCompletes", true}});
    click("Canvas/TopBar/GetCoinsBtn");
    EXPECT_EQ(value("Popup/Panel/Heading", "Text", "text"), "+50 COINS");
    EXPECT_EQ(shop("controls"), "AFFORDABLE");
    click("Popup/Panel/PositiveBtn");
    step(1);
    EXPECT_TRUE(ask({{"cmd", "find"}, {"component", "PopupHandler"}})["paths"].empty());

    click("Canvas/WeaponPanel/BuyBtn");
    EXPECT_EQ(shop("controls"), "OWNED");
    EXPECT_EQ(value("Canvas/TopBar/Cash/Amount", "Text", "text"), "30");
    click("Canvas/WeaponPanel/EquipBtn");
    EXPECT_EQ(shop("controls"), "EQUIPPED");
    EXPECT_EQ(value("Canvas/WeaponPanel/EquippedMark", "GameObject", "activeSelf"), true);

    click("Canvas/TopBar/BackBtn");
    step(2);
    EXPECT_EQ(ask({{"cmd", "scene"}})["scene"], "MainMenu");
    const J prefs = ask({{"cmd", "prefs"}})["prefs"];
    EXPECT_EQ(prefs["Cash"]["value"], 30);
    EXPECT_EQ(prefs["HasWeaponNumberShotgun"]["value"], 1);
    EXPECT_EQ(prefs["SelectedWeapon"]["value"], "Shotgun");
    EXPECT_TRUE(s.h.log().contains("Closed rewarded from: headless -> Completed True"));

    // What the next mission arms: the catalogue's selected weapon.
    game::WeaponRef armed = game::WeaponsInfo::Load()->SelectedWeapon();
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->weaponName, "Shotgun");
}

}  // namespace
