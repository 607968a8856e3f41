// The store rating prompt on the shipped "MainMenu" scene (threshold 3), launch by launch: each
// launch is a fresh run over the stored preferences, with its launch counter one higher. The
// prompt comes up over the main menu once past the threshold until the player rates from it;
// "later", the close button and the menu's own rate button leave it for the next launch.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/app_paths.h"
#include "engine/platform/open_address.h"
#include "engine/platform/prefs_store.h"
#include "game/app/level_loader.h"
#include "game/app/popup_handler.h"
#include "game/frontend/main_menu.h"
#include "game/services/app_store_manager.h"
#include "tests/game/frontend/menu_fixture.h"

using engine::PrefsStore;
using frontend_test::Menu;
using game::AppStoreManager;

namespace {

// What a player did on earlier launches: the stored keys a launch starts from.
struct Earlier {
    int launches = 0;
    bool visited = false;
};

class RatingPrompt : public ::testing::Test {
protected:
    // Starts launch number `earlier.launches + 1` and runs its first frame.
    std::unique_ptr<Menu> launch(const Earlier& earlier) {
        auto m = std::make_unique<Menu>([&](PrefsStore& p) {
            p.setInt("Gdpr", 1);
            if (earlier.launches) p.setInt("LaunchCounter", earlier.launches);
            if (earlier.visited) p.setInt("IsStoreListingVisited", 1);
        });
        m->s.h.step(1);
        return m;
    }
    static std::string listing() { return "https://apps.example.com/details?id=" + engine::AppPaths::identifier(); }
};

TEST_F(RatingPrompt, ThresholdThreePromptsOnLaunchFourAndNotBefore) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("launch " + std::to_string(n));
        auto m = launch({n - 1, false});
        EXPECT_EQ(AppStoreManager::Instance()->showRatePopupAfterLaunches, 3);
        game::PopupHandler* prompt = m->dialog("RatePopup");
        EXPECT_EQ(prompt != nullptr, n >= 4);
        if (!prompt) continue;
        EXPECT_EQ(prompt->headingTxt->text, AppStoreManager::Instance()->ratePopupHeading);
        EXPECT_EQ(prompt->positiveBtnTxt->text, AppStoreManager::Instance()->ratePopupPositiveBtnTxt);
        EXPECT_EQ(prompt->negativeBtnTxt->text, AppStoreManager::Instance()->ratePopupNegativeBtnTxt);
        EXPECT_TRUE(prompt->closeBtn->gameObject().activeSelf());
    }
}

// Rating from the prompt opens the listing and stores the visit: no prompt on later launches.
TEST_F(RatingPrompt, RatingFromThePromptEndsIt) {
    {
        auto m = launch({4, false});
        m->silenceClick();
        EXPECT_TRUE(m->tap("RatePopup/Panel/PositiveBtn"));
        EXPECT_TRUE(m->clickSounding());
        EXPECT_EQ(Menu::opened(), std::vector<std::string>{listing()});
        EXPECT_EQ(PrefsStore::instance().getInt("IsStoreListingVisited"), 1);
        m->s.h.step(1);
        EXPECT_EQ(m->dialog("RatePopup"), nullptr);
    }
    auto next = launch({5, true});
    EXPECT_EQ(next->dialog("RatePopup"), nullptr);
}

// "Later" or the close button store nothing: no prompt again in the same run (the menu reloaded
// brings a second store manager, which destroys itself), but again on the next launch. The
// menu's rate button opens the listing without ending the prompt either.
TEST_F(RatingPrompt, LaterCloseAndTheMenusRateButtonLeaveItForTheNextLaunch) {
    for (const char* answer : {"NegativeBtn", "CloseBtn", "menu's rate button"}) {
        SCOPED_TRACE(answer);
        auto m = launch({4, false});
        AppStoreManager* store = AppStoreManager::Instance();
        if (std::string(answer) == "menu's rate button") {
            ASSERT_TRUE(m->tap("RatePopup/Panel/CloseBtn"));
            m->s.h.step(1);
            EXPECT_TRUE(m->tap("Canvas/RateBtn"));
            EXPECT_EQ(Menu::opened(), std::vector<std::string>{listing()});
        } else {
            m->silenceClick();
            EXPECT_TRUE(m->tap(std::string("RatePopup/Panel/") + answer));
            EXPECT_TRUE(m->clickSounding());
            EXPECT_TRUE(Menu::opened().empty());
        }
        m->s.h.step(1);
        EXPECT_EQ(m->dialog("RatePopup"), nullptr);
        EXPECT_FALSE(PrefsStore::instance().hasKey("IsStoreListingVisited"));

        game::LevelLoader::Instance()->GoToWeaponSelection();
        m->s.h.step(1);
        game::LevelLoader::Instance()->GoToMainMenu();
        m->s.h.step(2);
        EXPECT_EQ(AppStoreManager::Instance(), store);
        EXPECT_EQ(m->s.world().findComponents<AppStoreManager>(true).size(), 1u);
        EXPECT_EQ(m->dialog("RatePopup"), nullptr) << "once per launch";
    }
    auto next = launch({5, false});
    EXPECT_NE(next->dialog("RatePopup"), nullptr);
}

// A run whose first frame is in another scene (a script loads one before stepping) shows no
// prompt there; it comes up over the main menu once that shows, and only once.
TEST_F(RatingPrompt, ItComesUpOnTheMainMenuOnlyEvenWhenTheRunStartsElsewhere) {
    Menu m([](PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setInt("LaunchCounter", 4);
    });
    for (const char* scene : {"WeaponSelection", "Training"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(m.s.h.loadScene(scene));
        m.s.h.step(2);
        EXPECT_EQ(m.s.scene(), scene);
        EXPECT_EQ(m.dialog("RatePopup"), nullptr);
    }
    ASSERT_TRUE(m.s.h.loadScene("MainMenu"));
    m.s.h.step(1);
    ASSERT_NE(m.dialog("RatePopup"), nullptr);
    ASSERT_TRUE(m.tap("RatePopup/Panel/CloseBtn"));
    ASSERT_TRUE(m.s.h.loadScene("MainMenu"));
    m.s.h.step(2);
    EXPECT_EQ(m.dialog("RatePopup"), nullptr) << "once per launch";
}

// The listing address is the authored prefix and the application identifier with nothing
// between; an address that is not a web address is refused, not handed to the platform.
TEST_F(RatingPrompt, ListingAddressIsThePrefixAndTheIdentifier) {
    auto m = launch({0, false});
    AppStoreManager& store = *AppStoreManager::Instance();
    EXPECT_EQ(store.StoreListingLink(), listing());
    EXPECT_FALSE(store.IsStoreListingVisited());
    store.storeListingLinkPrefixAndroid = "file:///etc/passwd?id=";
    store.OpenRatingPage();
    EXPECT_TRUE(Menu::opened().empty());
}

}  // namespace
