// The weapon shop on the shipped scene: the row in price order, the viewed and the equipped
// weapon, the five control states, the stat bars' yardsticks, buying and equipping, the stand
// and the desktop keys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "game/services/audio_manager.h"
#include "game/shop/weapon_presenter.h"
#include "tests/game/shop/shop_fixture.h"

using game::ShopControls;
using game::statFills;
using shoptest::catalogue;
using shoptest::weapon;

namespace {

class Shop : public ::testing::Test, protected shoptest::ShopScene {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded); }
};

// The row lists the shop's weapons by price, each button named after and showing its weapon;
// the equipped weapon is viewed on the first frame, its button alone highlighted.
TEST_F(Shop, FirstFrameBuildsTheRowInPriceOrderAndViewsTheEquippedWeapon) {
    s.world().clock().timeScale = 0;
    auto& shop = open();
    EXPECT_EQ(s.world().clock().timeScale, 1.f);
    std::vector<std::string> names;
    for (engine::GameObject* b : row()) names.push_back(b->component<game::WeaponBtnUI>()->weaponName);
    ASSERT_EQ(names.size(), 4u) << "the pistol is not in the shop";
    EXPECT_TRUE((names == std::vector<std::string>{"SMG", "Flare", "Shotgun", "Rifle"}) ||
                (names == std::vector<std::string>{"Flare", "SMG", "Shotgun", "Rifle"}));
    EXPECT_EQ(row()[2]->name(), "Shotgun") << "each button is named after its weapon";

    EXPECT_EQ(viewed(), "SMG") << "the default weapon, equipped while nothing is stored";
    EXPECT_EQ(standModels(), std::vector<std::string>{"SMG"});
    EXPECT_EQ(shop.weaponName->text, "SMG");
    EXPECT_EQ(shop.coinsBtnTxt->text, "+50 COINS");
    EXPECT_EQ(cashLabel(), "0");
    for (engine::GameObject* b : row()) {
        auto* btn = b->component<game::WeaponBtnUI>();
        const bool viewedOne = btn->weaponName == "SMG";
        SCOPED_TRACE(btn->weaponName);
        EXPECT_EQ(btn->windowImg->sprite, viewedOne ? shop.weaponBtnSelectedSprite : shop.weaponBtnNrmlSprite);
        EXPECT_EQ(btn->windowImg->color, viewedOne ? shop.weaponBtnSelectedClr : shop.weaponBtnNrmlClr);
        const engine::Vec3 scale = btn->windowImg->transform().localScale();
        EXPECT_EQ(scale, viewedOne ? engine::Vec3(1.1f, 1.4f, 1) : engine::Vec3(1, 1, 1));
    }
}

// Cash equal to the price shows buy, one less hides it; a price-0 weapon not owned shows neither
// buy nor equip nor price; owned shows equip; equipped shows the mark; an owned weapon shows
// "OWNED" where its price was. The default weapon counts as owned with nothing stored.
TEST(ShopControls, FollowPriceCashAndOwnership) {
    struct Case {
        const char* name;
        int cash;
        const char* ownedWeapon;  // stored as owned ("" none)
        const char* viewedWeapon;
        ShopControls controls;
        bool buy, equip, mark, price, owned;
    };
    const std::vector<Case> cases = {
        {"cash equal to the price", 1500, "", "Shotgun", ShopControls::AFFORDABLE, true, false, false, true, false},
        {"one coin short", 1499, "", "Shotgun", ShopControls::TOO_DEAR, false, false, false, true, false},
        {"price 0, not owned", 99999, "", "Flare", ShopControls::NOT_FOR_SALE, false, false, false, false, false},
        {"owned, not equipped", 0, "Rifle", "Rifle", ShopControls::OWNED, false, true, false, false, true},
        {"default weapon, never stored", 0, "", "SMG", ShopControls::EQUIPPED, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shoptest::ShopScene scene;
        scene.store().setInt("Cash", c.cash);
        if (*c.ownedWeapon) scene.prefs().SetHasWeaponStatus(c.ownedWeapon, true);
        auto& shop = scene.open();
        if (scene.viewed() != c.viewedWeapon) scene.tapWeapon(c.viewedWeapon);
        ASSERT_EQ(scene.viewed(), c.viewedWeapon);
        EXPECT_EQ(shop.Controls(*shop.SelectedWeapon()), c.controls);
        EXPECT_EQ(scene.buyShown(), c.buy);
        EXPECT_EQ(scene.equipShown(), c.equip);
        EXPECT_EQ(scene.markShown(), c.mark);
        EXPECT_EQ(scene.priceShown(), c.price);
        EXPECT_EQ(scene.ownedShown(), c.owned);
        if (c.owned) EXPECT_EQ(shop.ownedLabel->component<engine::Text>()->text, "OWNED");
        if (c.price) EXPECT_EQ(shop.weaponPriceTxt->text, std::to_string(shop.SelectedWeapon()->price));
        EXPECT_EQ(scene.cashLabel(), std::to_string(c.cash));
    }
}

// Buying records ownership and takes the price; it does not equip: equip must be pressed, and
// the row's highlight stays with the viewed weapon. Both are kept in the preferences.
TEST_F(Shop, BuyingDoesNotEquipAndEquippingStoresTheWeapon) {
    store().setInt("Cash", 2000);
    auto& shop = open();
    tapWeapon("Shotgun");
    ASSERT_TRUE(buyShown());
    tap(shop.buyWeaponBtn);
    EXPECT_TRUE(prefs().HasWeapon("Shotgun"));
    EXPECT_EQ(prefs().CurrentCash(), 500);
    EXPECT_EQ(cashLabel(), "500");
    EXPECT_FALSE(buyShown());
    EXPECT_TRUE(equipShown());
    EXPECT_FALSE(markShown());
    EXPECT_TRUE(ownedShown()) << "OWNED in the price's place";
    EXPECT_FALSE(priceShown());
    EXPECT_EQ(prefs().SelectedWeapon(), "SMG") << "not equipped by buying";

    tap(shop.equipBtn);
    EXPECT_EQ(prefs().SelectedWeapon(), "Shotgun");
    EXPECT_EQ(store().getString("SelectedWeapon", ""), "Shotgun");
    EXPECT_EQ(store().getInt("HasWeaponNumberShotgun", 0), 1);
    EXPECT_TRUE(markShown());
    EXPECT_FALSE(equipShown());
    EXPECT_EQ(button("Shotgun")->component<game::WeaponBtnUI>()->windowImg->sprite, shop.weaponBtnSelectedSprite);

    // Back at the old weapon: owned, no longer equipped.
    tapWeapon("SMG");
    EXPECT_TRUE(equipShown());
    EXPECT_FALSE(markShown());
}

// A weapon that is too dear, or not for sale, is not handed over by the buy handler (called
// without its button, as the console can): nothing is stored and the controls stay as they were.
TEST_F(Shop, BuyingWhatCannotBeBoughtChangesNothing) {
    store().setInt("Cash", 1000);
    auto& shop = open();
    for (const char* name : {"Shotgun", "Flare"}) {
        SCOPED_TRACE(name);
        tapWeapon(name);
        shop.BuyWeaponBtn_OnClick();
        EXPECT_FALSE(prefs().HasWeapon(name));
        EXPECT_EQ(prefs().CurrentCash(), 1000);
        EXPECT_FALSE(buyShown());
        EXPECT_FALSE(equipShown());
    }
    shop.EquipBtn_OnClick();
    EXPECT_EQ(prefs().SelectedWeapon(), "SMG") << "a weapon not owned is not equipped";
}

// The bars fill to value / yardstick: damage over the best + 10 %, ammunition over the best
// + 5 % in whole rounds, magazine over the best, accuracy over the best + 5 %.
TEST(ShopStatBars, BestWeaponsFillToTheirYardsticks) {
    struct Case {
        int bestAmmo;
        float ammoFill;
    };
    for (const Case c : {Case{19, 1.f}, Case{20, 20.f / 21.f}, Case{100, 100.f / 105.f}}) {
        SCOPED_TRACE(c.bestAmmo);
        auto info = catalogue({weapon("Best", 100, 40, c.bestAmmo, 30, 0.2f), weapon("Half", 50, 20, 1, 15, 0.4f)});
        const game::StatFills best = statFills(*info->weapons[0], *info);
        EXPECT_NEAR(best.damage, 1 / 1.1f, 1e-6f);
        EXPECT_NEAR(best.ammo, c.ammoFill, 1e-6f);
        EXPECT_EQ(best.magazineSize, 1.f);
        EXPECT_NEAR(best.accuracy, 1 / 1.05f, 1e-6f);
        const game::StatFills half = statFills(*info->weapons[1], *info);
        EXPECT_NEAR(half.damage, 0.5f / 1.1f, 1e-6f);
        EXPECT_EQ(half.magazineSize, 0.5f);
        EXPECT_NEAR(half.accuracy, 0.5f / 1.05f, 1e-6f);
    }
}

// A stat whose best value is 0 has no yardstick: its bar shows 0 (not a division by zero).
TEST(ShopStatBars, ABestOfZeroShowsAnEmptyBar) {
    auto info = catalogue({weapon("A", 10, 0, 0, 0, 0.5f), weapon("B", 20, 0, 0, 0, 1.f)});
    for (const game::WeaponRef& w : info->weapons) {
        const game::StatFills f = statFills(*w, *info);
        EXPECT_EQ(f.damage, 0.f);
        EXPECT_EQ(f.ammo, 0.f);
        EXPECT_EQ(f.magazineSize, 0.f);
        EXPECT_FALSE(std::isnan(f.accuracy));
    }
}

// The screen's four bars carry those fills for the viewed weapon, also a zero-best one.
TEST_F(Shop, TheBarsShowTheViewedWeaponsFills) {
    auto info = catalogue({weapon("SMG", 0, 0, 19, 30, 0.5f), weapon("Big", 100, 0, 10, 60, 0.25f)});
    auto& shop = open(info);
    tapWeapon("Big");
    EXPECT_EQ(shop.dmgBar->fillAmount(), 0.f);
    EXPECT_EQ(shop.ammoBar->fillAmount(), 10.f / 19.f);
    EXPECT_EQ(shop.magazineSizeBar->fillAmount(), 1.f);
    EXPECT_NEAR(shop.accuracyBar->fillAmount(), 1 / 1.05f, 1e-6f);
    tapWeapon("SMG");
    EXPECT_EQ(shop.ammoBar->fillAmount(), 1.f);
    EXPECT_EQ(shop.magazineSizeBar->fillAmount(), 0.5f);
}

// The equipped weapon may be one the shop does not list: it is on the stand from the first frame
// with no button highlighted; clicking a button views that one, and its own button again
// changes nothing.
TEST_F(Shop, AnEquippedWeaponOffTheRowIsShownWithoutAHighlight) {
    prefs().SetSelectedWeapon("Pistol");
    auto& shop = open();
    EXPECT_EQ(viewed(), "Pistol");
    EXPECT_EQ(standModels(), std::vector<std::string>{"Pistol"});
    EXPECT_EQ(shop.weaponName->text, "Pistol");
    for (engine::GameObject* b : row())
        EXPECT_EQ(b->component<game::WeaponBtnUI>()->windowImg->sprite, shop.weaponBtnNrmlSprite) << b->name();

    tapWeapon("Rifle");
    EXPECT_EQ(viewed(), "Rifle");
    EXPECT_EQ(standModels(), std::vector<std::string>{"Assault Rifle"});
    s.h.step(1);
    EXPECT_EQ(shop.weaponsPresenter->transform().childCount(), 1u) << "the old model is gone";
    engine::Handle<engine::GameObject> model(&shop.weaponsPresenter->transform().child(0)->gameObject());
    tapWeapon("Rifle");
    s.h.step(1);
    EXPECT_TRUE(model) << "the viewed weapon's own button changes nothing";
}

// An equipped name that matches no weapon: the stand stays empty and the labels as authored,
// until a button is clicked.
TEST_F(Shop, AnEquippedNameOfNoWeaponLeavesTheStandEmpty) {
    prefs().SetSelectedWeapon("Crossbow");
    auto& shop = open();
    EXPECT_EQ(viewed(), "");
    EXPECT_TRUE(standModels().empty());
    EXPECT_EQ(shop.weaponName->text, "");
    tapWeapon("SMG");
    EXPECT_EQ(shop.weaponName->text, "SMG");
    EXPECT_EQ(standModels(), std::vector<std::string>{"SMG"});
}

// Left and Right walk the row (stopping at its ends), Enter buys then equips, Escape goes back.
TEST_F(Shop, DesktopKeysWalkTheRowBuyEquipAndGoBack) {
    store().setInt("Cash", 5000);
    auto info = catalogue({weapon("SMG", 0), weapon("Shotgun", 1500), weapon("Rifle", 4000)});
    open(info);
    press("Left");
    EXPECT_EQ(viewed(), "SMG") << "the row's first weapon";
    press("Right");
    EXPECT_EQ(viewed(), "Shotgun");
    press("Return");
    EXPECT_TRUE(prefs().HasWeapon("Shotgun"));
    EXPECT_EQ(prefs().SelectedWeapon(), "SMG");
    press("Return");
    EXPECT_EQ(prefs().SelectedWeapon(), "Shotgun");
    press("Return");
    EXPECT_EQ(prefs().CurrentCash(), 3500) << "nothing more to do for an equipped weapon";
    press("Right");
    press("Right");
    EXPECT_EQ(viewed(), "Rifle") << "the row's last weapon";
    press("Escape");
    EXPECT_EQ(s.scene(), "MainMenu");
}

// The stand turns steadily about the vertical, anticlockwise seen from above, in game time.
TEST(ShopStand, TurnsAtItsSpeedInGameTime) {
    scenario::GameScene s;
    engine::GameObject& stand = s.h.world().createObject("Stand");
    stand.addComponent<game::WeaponPresenter>().rotationSpeed = 90;
    s.h.stepSeconds(1);
    const engine::Vec3 f = stand.transform().forward();
    EXPECT_NEAR(f.x, -1, 0.02f);
    EXPECT_NEAR(f.y, 0, 1e-5f);
    EXPECT_NEAR(f.z, 0, 0.05f);
    s.h.world().clock().timeScale = 0;
    s.h.stepSeconds(1);
    EXPECT_NEAR(stand.transform().forward().x, f.x, 1e-6f);
}

// A button without an action does nothing; a second action replaces the first.
TEST(ShopWeaponButton, ClickCallsTheLatestActionWithItsWeapon) {
    scenario::GameScene s;
    auto& btn = s.h.world().createObject("Btn").addComponent<game::WeaponBtnUI>();
    btn.Init("Shotgun", nullptr);
    btn.Btn_OnClick();
    std::vector<std::string> calls;
    btn.SetBtnAction([&](const std::string& n) { calls.push_back("first " + n); });
    btn.SetBtnAction([&](const std::string& n) { calls.push_back("second " + n); });
    btn.Btn_OnClick();
    EXPECT_EQ(calls, std::vector<std::string>{"second Shotgun"});
}

// The stand is in a lit room, not a void: seen from the shop's camera, walls stand behind it and
// to both sides of it, and several point lights reach it.
TEST(ShopRoom, TheStandStandsInALitRoom) {
    shoptest::ShopScene scene;
    auto& shop = scene.open();
    engine::World& w = scene.s.world();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera && shop.weaponsPresenter);
    const engine::Vec3 stand = shop.weaponsPresenter->transform().position();
    const engine::Vec3 eye = camera->transform().position();
    // A box renderer holding the point (its unit box in its own space).
    auto solidAt = [&](engine::Vec3 p) {
        bool found = false;
        w.visit([&](engine::GameObject& g) {
            const engine::MeshRenderer* r = g.component<engine::MeshRenderer>();
            if (r && r->mesh == "box" && g.activeInHierarchy()) {
                const engine::Vec3 local = g.transform().inverseTransformPoint(p);
                if (std::abs(local.x) <= 0.5f && std::abs(local.y) <= 0.5f && std::abs(local.z) <= 0.5f) found = true;
            }
            return !found;
        });
        return found;
    };
    const engine::Vec3 ahead = glm::normalize(engine::Vec3(stand.x - eye.x, 0, stand.z - eye.z));
    const engine::Vec3 side(ahead.z, 0, -ahead.x);
    auto wallAlong = [&](engine::Vec3 dir) {
        for (float d = 0.5f; d < 12; d += 0.1f)
            if (solidAt(stand + dir * d + engine::Vec3(0, 1, 0))) return true;
        return false;
    };
    EXPECT_TRUE(wallAlong(ahead)) << "behind the stand";
    EXPECT_TRUE(wallAlong(side)) << "to one side";
    EXPECT_TRUE(wallAlong(-side)) << "to the other";
    int lights = 0;
    w.visit([&](engine::GameObject& g) {
        const engine::Light* l = g.component<engine::Light>();
        if (l && l->type == engine::LightType::Point && l->intensity > 0 &&
            glm::length(g.transform().position() - stand) < l->range)
            ++lights;
        return true;
    });
    EXPECT_GE(lights, 3);
}

}  // namespace
