#pragma once
// AppStoreManager: the game's store listing. It builds the listing address from the application
// identifier, opens it (the main menu's rate button, or the rating prompt), opens the maker's
// more-games page, and asks the player to rate the game once enough launches have passed, until
// the player opens the listing from that prompt.
//
// The store's addresses are deployment settings authored in the scene, not code: the listing
// address is storeListingLinkPrefixAndroid immediately followed by the identifier (a prefix that
// ends in "?id="); an empty or non-web address is refused when opened, with one log line.
//
// A survivor of the first scene; a later copy destroys its object before its first frame. The
// prompt belongs on the main menu: the menu asks for it as it starts, and it is considered once
// per run, on the first main menu shown (a run that starts elsewhere waits for the menu):
//   launch count (Prefs LaunchCounter) > showRatePopupAfterLaunches and not visited -> prompt.
// Only the prompt's rate answer stores the visited flag; its other answer and its close button
// store nothing, so the prompt comes back on the next launch. The main menu's rate button opens
// the listing without touching the flag.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/app/prefs.h"

namespace engine {
class Template;
}

namespace game {

class AppStoreManager : public engine::Component {
public:
    static AppStoreManager* Instance() { return instance.get(); }

    std::shared_ptr<engine::Template> popupPrefab;  // the popup template
    std::string ratePopupHeading;
    std::string ratePopupMsg;
    std::string ratePopupPositiveBtnTxt;   // caption of the rate answer
    std::string ratePopupNegativeBtnTxt;   // caption of the "not now" answer
    int showRatePopupAfterLaunches = 3;    // the prompt needs strictly more launches than this
    std::string moreGamesLinkAndroid;      // the maker's catalogue of games in the store
    static constexpr std::string_view k_storeListingVisited = Prefs::k_isStoreListingVisited;  // int, 1 = visited
    std::string storeListingLinkPrefixAndroid;  // the listing address up to the identifier

    bool IsStoreListingVisited() const;
    std::string StoreListingLink() const;  // prefix + application identifier
    const std::string& MoreGamesLink() const { return moreGamesLinkAndroid; }

    void OpenRatingPage();
    void OpenMoreGames();
    void ShowRatingPopup();
    // The main menu's start: the prompt when due, the first time in this run.
    void ConsiderRatingPopup();

protected:
    void onCreate() override;

private:
    friend void registerAppStoreManagerTypes();
    engine::Handle<AppStoreManager> RegisteredInstance() const { return instance; }
    std::string VisitedKey() const { return std::string(k_storeListingVisited); }

    bool ratingConsidered = false;  // this run's main menu has had its chance of the prompt

    static engine::Handle<AppStoreManager> instance;
};

void registerAppStoreManagerTypes();

}  // namespace game
