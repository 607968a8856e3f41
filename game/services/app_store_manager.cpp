/*
 * Decides whether to ask the player for a rating, builds that dialog and opens the store's pages.
 * ConsiderRatingPopup holds the conditions and calls ShowRatingPopup, whose rate answer opens the
 * listing and stores the flag that IsStoreListingVisited reads on later runs. ShowRatingPopup
 * checks none of those conditions itself, so calling it directly prompts at any launch count.
 */
#include "game/services/app_store_manager.h"

#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/open_address.h"
#include "engine/platform/prefs_store.h"
#include "game/app/popup_handler.h"
#include "game/app/singleton.h"
#include "game/services/audio_manager.h"

namespace game {

engine::Handle<AppStoreManager> AppStoreManager::instance;

void AppStoreManager::onCreate() { claimInstance(*this, instance); }

void AppStoreManager::ConsiderRatingPopup() {
    if (ratingConsidered) return;
    // Set before the checks below, so a call that finds the prompt not due still uses up this
    // run's one chance.
    ratingConsidered = true;
    Prefs* prefs = Prefs::Instance();
    // Without a Prefs object the count is 0, which shows no prompt for any threshold of 0 or more.
    const int launches = prefs ? prefs->LaunchCounter() : 0;
    // With the default of 3, a count of 3 returns here and a count of 4 goes on.
    if (launches <= showRatePopupAfterLaunches) return;
    if (IsStoreListingVisited()) return;
    ShowRatingPopup();
}

bool AppStoreManager::IsStoreListingVisited() const {
    // A flag that was never stored reads as 0, and only the exact value 1 counts as visited.
    return engine::PrefsStore::instance().getInt(k_storeListingVisited, 0) == 1;
}

std::string AppStoreManager::StoreListingLink() const {
    return storeListingLinkPrefixAndroid + engine::AppPaths::identifier();
}

void AppStoreManager::OpenRatingPage() { engine::openAddress(StoreListingLink()); }

void AppStoreManager::OpenMoreGames() { engine::openAddress(moreGamesLinkAndroid); }

void AppStoreManager::ShowRatingPopup() {
    // Both this check and the one for PopupHandler end in a warning, so a scene set up wrongly
    // loses the prompt and the game goes on.
    if (!popupPrefab) {
        engine::Log::warning("AppStoreManager: no popupPrefab, so no rating prompt");
        return;
    }
    engine::GameObject& go = engine::instantiate(*popupPrefab);
    go.setName("RatePopup");
    PopupHandler* popup = go.component<PopupHandler>();
    if (!popup) {
        engine::Log::warning("AppStoreManager: the popupPrefab has no PopupHandler, so no rating prompt");
        return;
    }
    // The answers hold the dialog's handle, never a pointer: it is gone once destroyed.
    engine::Handle<PopupHandler> dialog(popup);
    // The answer runs long after this function has returned, and the manager may be gone by then,
    // so it too is held by handle.
    engine::Handle<AppStoreManager> self(this);
    // Captures the handle by value, so each button's action carries its own copy. Once the dialog
    // is gone the handle gives null and a further call does nothing.
    auto dismiss = [dialog] {
        if (PopupHandler* p = dialog.get()) p->DestroyPopup();
    };
    popup->SetupPopup(
        ratePopupHeading, ratePopupMsg,
        [self, dismiss] {
            playButtonSound();
            // Only opening the page needs the manager. If it is gone, the flag is still stored and
            // the dialog still closes.
            if (AppStoreManager* store = self.get()) store->OpenRatingPage();
            engine::PrefsStore::instance().setInt(k_storeListingVisited, 1);
            dismiss();
        },
        [dismiss] {
            playButtonSound();
            dismiss();
        });
    popup->SetPositiveBtnTxt(ratePopupPositiveBtnTxt);
    popup->SetNegativeBtnTxt(ratePopupNegativeBtnTxt);
    // The close button gets its own action because SetupPopup above is given only the two answers.
    popup->SetCloseBtnAction([dismiss] {
        playButtonSound();
        dismiss();
    });
    popup->ShowCloseBtn();
}

void registerAppStoreManagerTypes() {
    // The instance and the flag's key are registered through private accessors, which is why this
    // function is a friend. VisitedKey turns the string_view constant into a std::string.
    engine::TypeRegistry::instance()
        .add<AppStoreManager>("AppStoreManager")
        .property("instance", &AppStoreManager::RegisteredInstance, nullptr)
        .field("popupPrefab", &AppStoreManager::popupPrefab)
        .field("ratePopupHeading", &AppStoreManager::ratePopupHeading)
        .field("ratePopupMsg", &AppStoreManager::ratePopupMsg)
        .field("ratePopupPositiveBtnTxt", &AppStoreManager::ratePopupPositiveBtnTxt)
        .field("ratePopupNegativeBtnTxt", &AppStoreManager::ratePopupNegativeBtnTxt)
        .field("showRatePopupAfterLaunches", &AppStoreManager::showRatePopupAfterLaunches)
        .field("moreGamesLinkAndroid", &AppStoreManager::moreGamesLinkAndroid)
        .property("k_storeListingVisited", &AppStoreManager::VisitedKey, nullptr)
        .field("storeListingLinkPrefixAndroid", &AppStoreManager::storeListingLinkPrefixAndroid)
        .property("IsStoreListingVisited", &AppStoreManager::IsStoreListingVisited, nullptr)
        .property("StoreListingLink", &AppStoreManager::StoreListingLink, nullptr)
        .property("MoreGamesLink", &AppStoreManager::MoreGamesLink, nullptr)
        .method("OpenRatingPage", &AppStoreManager::OpenRatingPage)
        .method("OpenMoreGames", &AppStoreManager::OpenMoreGames)
        .method("ShowRatingPopup", &AppStoreManager::ShowRatingPopup)
        .method("ConsiderRatingPopup", &AppStoreManager::ConsiderRatingPopup)
        .state("ratingConsidered", &AppStoreManager::ratingConsidered);
}

}  // namespace game
