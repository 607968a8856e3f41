// The main menu on the shipped "MainMenu" scene, as a player meets it: the consent gate and the
// banner, the clock and the music put back on the first frame, the back key and the exit
// dialog, the weapon advice before a mission, and the buttons to the shop, the settings, the
// store and the share sheet, each clicking first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/data/resources.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/prefs_store.h"
#include "game/app/level_loader.h"
#include "game/app/prefs.h"
#include "game/frontend/main_menu.h"
#include "game/shop/weapons_info.h"
#include "tests/game/frontend/menu_fixture.h"

using engine::PrefsStore;
using frontend_test::Menu;

namespace {

auto consented = [](PrefsStore& p) { p.setInt("Gdpr", 1); };

game::MainMenu& menu(Menu& m) { return *m.s.h.find<game::MainMenu>("MainMenu"); }
bool consentPanelUp(Menu& m) { return m.s.named("GdprPopUp")->activeInHierarchy(); }

// First launch: the consent panel and no ads; it stands in front of the menu's buttons.
// Accepting records the consent, shows the banner at once and on every later visit, without the
// panel; leaving the menu hides the banner.
TEST(MainMenu, ConsentGatesTheAdsAndTheBannerFollowsAcceptance) {
    Menu m;
    m.s.h.step(1);
    EXPECT_TRUE(consentPanelUp(m));
    EXPECT_FALSE(Menu::ads().initialized);
    EXPECT_FALSE(Menu::ads().bannerVisible);
    EXPECT_FALSE(m.tap("Canvas/PlayBtn")) << "the panel covers the menu";
    m.s.h.step(1);
    EXPECT_EQ(m.s.scene(), "MainMenu");

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/GdprPopUp/Panel/AcceptBtn"));
    EXPECT_TRUE(m.clickSounding());
    EXPECT_FALSE(consentPanelUp(m));
    EXPECT_TRUE(Menu::ads().consentRecorded && Menu::ads().consentAccepted);
    EXPECT_TRUE(Menu::ads().initialized);
    EXPECT_TRUE(Menu::ads().bannerVisible);
    EXPECT_EQ(Menu::ads().bannerPosition, engine::BannerPosition::Top);
    EXPECT_EQ(Menu::ads().bannerType, engine::BannerType::SmartBanner);
    EXPECT_EQ(PrefsStore::instance().getInt("Gdpr"), 1);

    for (int visit = 0; visit < 2; ++visit) {
        game::LevelLoader::Instance()->GoToWeaponSelection();
        m.s.h.step(1);
        EXPECT_FALSE(Menu::ads().bannerVisible) << "hidden with the menu";
        game::LevelLoader::Instance()->GoToMainMenu();
        m.s.h.step(2);
        EXPECT_FALSE(consentPanelUp(m));
        EXPECT_TRUE(Menu::ads().bannerVisible);
        EXPECT_EQ(Menu::ads().bannerShows, 2 + visit);
    }
}

// The browser build reaches no advertising network: no consent question, and the banner and
// interstitials it is asked for show nothing; the shop's rewarded video is never ready.
TEST(MainMenu, AKitWithoutAnAdvertisingNetworkAsksNoConsent) {
    Menu m;
    engine::Ads::setInstance(engine::makeNoAds());
    m.s.h.step(1);
    EXPECT_FALSE(consentPanelUp(m));
    EXPECT_TRUE(Menu::ads().initialized);
    EXPECT_FALSE(Menu::ads().consentRecorded);
    EXPECT_FALSE(PrefsStore::instance().hasKey("Gdpr")) << "nothing was consented to";
    EXPECT_FALSE(engine::Ads::instance().isRewardedVideoAvailable());
    bool closed = false;
    engine::Ads::instance().showInterstitial([&] { closed = true; });
    EXPECT_TRUE(closed) << "no advert to wait for";
    EXPECT_TRUE(m.tap("Canvas/PlayBtn")) << "the menu takes the first touch";
    engine::Ads::setInstance(nullptr);
}

// A mission left through its pause screen stops the clock and plays the music at the mission's
// volume; the menu's first frame puts both back. The cash and the level show.
TEST(MainMenu, FirstFrameRestartsTheClockAndTheMusicVolume) {
    Menu m([](PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setInt("Cash", 1250);
        p.setInt("CurrentLevel", 4);
    });
    game::LevelLoader::Instance()->StartGame(false);
    m.s.h.step(3);
    ASSERT_EQ(m.s.scene(), "Town Scene");
    m.s.world().clock().timeScale = 0;
    game::AudioManager::Instance()->SetBGMusicVolume(0.3f);
    game::LevelLoader::Instance()->GoToMainMenu();
    m.s.h.step(2);
    ASSERT_EQ(m.s.scene(), "MainMenu");
    EXPECT_EQ(m.s.world().clock().timeScale, 1.f);
    EXPECT_EQ(game::AudioManager::Instance()->musicSource->volume, 1.f);
    EXPECT_EQ(m.s.h.find<engine::Text>("Canvas/Cash")->text, "Cash: 1250");
    EXPECT_EQ(m.s.h.find<engine::Text>("Canvas/Level")->text, "Level: 4");
}

// The back key opens the exit dialog and closes it again, once per press (the dialog itself does
// not answer it as well); its negative answer closes it too and the next press opens it again;
// its positive answer quits.
TEST(MainMenu, BackKeyTogglesTheExitDialogAndItsAnswersHideOrQuit) {
    Menu m(consented);
    m.s.h.step(1);
    game::PopupHandler* exit = menu(m).exitPopupHandler.get();
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->IsVisible());
    EXPECT_FALSE(exit->gameObject().activeSelf());
    EXPECT_FALSE(exit->closeBtn->gameObject().activeSelf());

    m.press("Escape");
    EXPECT_TRUE(exit->IsVisible());
    EXPECT_TRUE(exit->gameObject().activeInHierarchy());
    m.press("Escape");
    EXPECT_FALSE(exit->IsVisible());
    EXPECT_FALSE(exit->gameObject().activeInHierarchy());

    m.press("Escape");
    m.silenceClick();
    EXPECT_TRUE(m.tap("ExitPopup/Panel/NegativeBtn"));
    EXPECT_TRUE(m.clickSounding());
    EXPECT_FALSE(exit->IsVisible());
    m.press("Escape");
    EXPECT_TRUE(exit->IsVisible()) << "the same dialog serves the next press";
    EXPECT_FALSE(m.s.world().quitRequested());

    EXPECT_TRUE(m.tap("ExitPopup/Panel/PositiveBtn"));
    EXPECT_TRUE(m.s.world().quitRequested());
    EXPECT_EQ(m.s.world().quitCode(), 0);
}

// With another dialog or the settings panel up, the back key dismisses that and leaves the exit
// dialog alone; the weapon advice is closed, not answered.
TEST(MainMenu, BackKeyDismissesWhatIsInFrontFirst) {
    Menu m([](PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setInt("Cash", 1500);
    });
    m.s.h.step(1);
    game::PopupHandler* exit = menu(m).exitPopupHandler.get();

    EXPECT_TRUE(m.tap("Canvas/PlayBtn"));
    ASSERT_NE(m.dialog("WeaponAdvicePopup"), nullptr);
    m.press("Escape");
    EXPECT_EQ(m.dialog("WeaponAdvicePopup"), nullptr);
    EXPECT_EQ(m.s.scene(), "MainMenu") << "closed, not answered with START";
    EXPECT_FALSE(exit->IsVisible());

    EXPECT_TRUE(m.tap("Canvas/SettingsBtn"));
    m.s.h.step(1);
    ASSERT_NE(m.shown("Settings"), nullptr);
    m.press("Escape");
    EXPECT_EQ(m.shown("Settings"), nullptr);
    EXPECT_FALSE(exit->IsVisible());
    m.press("Escape");
    EXPECT_TRUE(exit->IsVisible());
}

// Play with the shipped catalogue (the selected SMG is free, the shotgun costs 1500): cash equal
// to the shotgun's price brings the advice instead of the mission, one coin less starts it.
TEST(MainMenu, CashEqualToADearerUnownedWeaponShowsTheAdvice) {
    for (int cash : {1500, 1499}) {
        SCOPED_TRACE(cash);
        Menu m([cash](PrefsStore& p) {
            p.setInt("Gdpr", 1);
            p.setInt("Cash", cash);
        });
        m.s.h.step(1);
        m.silenceClick();
        EXPECT_TRUE(m.tap("Canvas/PlayBtn"));
        EXPECT_TRUE(m.clickSounding());
        const bool advised = cash == 1500;
        EXPECT_EQ(m.dialog("WeaponAdvicePopup") != nullptr, advised);
        EXPECT_EQ(m.s.interstitials(), advised ? 0 : 1);
        m.s.h.step(1);
        EXPECT_EQ(m.s.scene(), advised ? "MainMenu" : "Town Scene");
    }
}

// The advice rule on a catalogue made for it: only a shop weapon dearer than the selected one,
// affordable and not owned counts; a weapon at the selected one's price never does.
TEST(MainMenu, WeaponAdviceRule) {
    const char* catalogue = R"({"weapons": [
        {"weaponName": "Basic", "price": 100, "damage": 1, "inaccuracy": 1},
        {"weaponName": "Twin", "price": 100, "damage": 1, "inaccuracy": 1},
        {"weaponName": "Mid", "price": 300, "damage": 1, "inaccuracy": 1},
        {"weaponName": "Top", "price": 500, "damage": 1, "inaccuracy": 1},
        {"weaponName": "Hidden", "price": 200, "damage": 1, "inaccuracy": 1, "availableInShop": false}]})";
    struct Case {
        const char* name;
        const char* selected;
        std::vector<const char*> owned;
        int cash;
        bool advice;
    };
    const Case cases[] = {
        {"affordable dearer unowned", "Basic", {"Basic", "Mid"}, 500, true},
        {"one coin short", "Basic", {"Basic", "Mid"}, 499, false},
        {"the cheapest dearer one counts", "Basic", {"Basic"}, 300, true},
        {"same price never counts", "Basic", {"Basic", "Mid", "Top"}, 100000, false},
        {"a weapon off the shop never counts", "Basic", {"Basic", "Mid", "Top", "Twin"}, 250, false},
        {"the selected one is skipped, owned or not", "Top", {}, 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m([&](PrefsStore& p) {
            p.setInt("Gdpr", 1);
            p.setInt("Cash", c.cash);
            p.setString("SelectedWeapon", c.selected);
            for (const char* w : c.owned) p.setInt(std::string("HasWeaponNumber") + w, 1);
        });
        std::string error;
        auto info = game::WeaponsInfo::FromJson(catalogue, "test catalogue", &error);
        ASSERT_TRUE(info) << error;
        engine::Resources::add<game::WeaponsInfo>(game::WeaponsInfo::k_resourcePath, info);
        game::Prefs::Instance()->defaultWeapon = "Basic";
        m.s.h.step(1);
        menu(m).PlayBtn_OnClick();
        EXPECT_EQ(m.dialog("WeaponAdvicePopup") != nullptr, c.advice);
        engine::Resources::clearCache();
    }
}

// The advice's answers: WEAPONS goes to the shop with no advert, START starts the mission with
// one, as Play without advice does; its close button only closes it.
TEST(MainMenu, WeaponAdviceAnswers) {
    struct Case {
        const char* button;
        const char* scene;
        int interstitials;
    };
    for (const Case& c : {Case{"PositiveBtn", "WeaponSelection", 0}, Case{"NegativeBtn", "Town Scene", 1},
                          Case{"CloseBtn", "MainMenu", 0}}) {
        SCOPED_TRACE(c.button);
        Menu m([](PrefsStore& p) {
            p.setInt("Gdpr", 1);
            p.setInt("Cash", 4000);
        });
        m.s.h.step(1);
        EXPECT_TRUE(m.tap("Canvas/PlayBtn"));
        game::PopupHandler* advice = m.dialog("WeaponAdvicePopup");
        ASSERT_NE(advice, nullptr);
        EXPECT_EQ(advice->positiveBtnTxt->text, "WEAPONS");
        EXPECT_EQ(advice->negativeBtnTxt->text, "START");
        EXPECT_EQ(advice->headingTxt->text, menu(m).weaponAdviceHeading);
        m.silenceClick();
        EXPECT_TRUE(m.tap(std::string("WeaponAdvicePopup/Panel/") + c.button));
        EXPECT_TRUE(m.clickSounding());
        EXPECT_EQ(m.s.interstitials(), c.interstitials);
        m.s.h.step(1);
        EXPECT_EQ(m.s.scene(), c.scene);
        if (std::string(c.scene) == "MainMenu") EXPECT_EQ(m.dialog("WeaponAdvicePopup"), nullptr);
    }
}

// The other buttons, each clicking first: weapons to the shop, settings opens the panel (done
// closes it), rate and more games open the store's addresses, share sends the text with the
// listing address.
TEST(MainMenu, ButtonsReachTheShopSettingsStoreAndShareSheet) {
    Menu m(consented);
    m.s.h.step(1);
    const std::string listing = "https://apps.example.com/details?id=" + engine::AppPaths::identifier();

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/RateBtn"));
    EXPECT_TRUE(m.clickSounding());
    ASSERT_EQ(Menu::opened().size(), 1u);
    EXPECT_EQ(Menu::opened().back(), listing);

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/MoreGamesBtn"));
    EXPECT_TRUE(m.clickSounding());
    ASSERT_EQ(Menu::opened().size(), 2u);
    EXPECT_EQ(Menu::opened().back(), "https://apps.example.com/developer?id=town-defuse-team");

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/ShareBtn"));
    EXPECT_TRUE(m.clickSounding());
    ASSERT_EQ(Menu::shared().size(), 1u);
    const engine::SharedIntent& s = Menu::shared().back();
    EXPECT_EQ(s.action, "android.intent.action.SEND");
    EXPECT_EQ(s.type, "text/plain");
    EXPECT_EQ(s.text, "I'm playing this game:\n" + listing);
    EXPECT_EQ(s.stream, "");
    EXPECT_EQ(s.chooserTitle, "Share via...");

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/SettingsBtn"));
    EXPECT_TRUE(m.clickSounding());
    m.s.h.step(1);
    ASSERT_NE(m.shown("Settings"), nullptr);
    m.silenceClick();
    EXPECT_TRUE(m.tap("Settings/Panel/DoneBtn"));
    EXPECT_TRUE(m.clickSounding());
    m.s.h.step(1);
    EXPECT_EQ(m.shown("Settings"), nullptr);

    m.silenceClick();
    EXPECT_TRUE(m.tap("Canvas/ShopBtn"));
    EXPECT_TRUE(m.clickSounding());
    m.s.h.step(1);
    EXPECT_EQ(m.s.scene(), "WeaponSelection");
    EXPECT_EQ(m.s.interstitials(), 0);
}

}  // namespace
