// The shop's rewarded coins: get-coins asks the advertising kit for a rewarded video; one watched
// to the end grants coinsPerVideo coins, says so in a dialog and refreshes the screen. No video
// ready: a dialog says so. A video skipped or failed: only the log line.
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/data/loader.h"
#include "engine/platform/ads.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"
#include "game/services/audio_manager.h"
#include "game/shop/weapon_selection.h"

namespace game {

namespace {

void logRewardedResult(bool completed, const std::string& advertiser) {
    engine::Log::info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
}

// Adds the coins to the stored cash; the new cash (0 without Prefs, where nothing is kept).
int creditCoins(int coins) {
    Prefs* prefs = Prefs::Instance();
    if (!prefs) return 0;
    const int cash = engine::math::saturatingAdd(prefs->CurrentCash(), coins);
    prefs->SetCurrentCash(cash);
    return cash;
}

}  // namespace

void WeaponSelection::GetCoinsBtn_OnClick() {
    playButtonSound();
    ShowRewardedAd();
}

void WeaponSelection::ShowRewardedAd() {
    engine::Ads& ads = engine::Ads::instance();
    if (!ads.isRewardedVideoAvailable()) {
        ShowOkDialog(videoNotRdyHeading, videoNotRdyMsg);
        return;
    }
    // The kit answers when the video closes, which may be after the player has left the shop:
    // the answer reaches this screen only through a weak handle, and the coins go to Prefs
    // either way.
    engine::Handle<WeaponSelection> self(this);
    const int coins = coinsPerVideo;
    videoShowing = true;
    ads.showRewardedVideo([self, coins](bool completed, const std::string& advertiser) {
        if (WeaponSelection* shop = self.get()) {
            shop->CompleteMethod(completed, advertiser);
            return;
        }
        logRewardedResult(completed, advertiser);
        if (completed) creditCoins(coins);
    });
}

void WeaponSelection::CompleteMethod(bool completed, const std::string& advertiser) {
    videoShowing = false;
    logRewardedResult(completed, advertiser);
    if (completed) GiveRewardedAd();
}

void WeaponSelection::GiveRewardedAd() {
    const std::string coins = std::to_string(coinsPerVideo);
    ShowOkDialog("+" + coins + " COINS", "You have received " + coins + " COINS");
    const int cash = creditCoins(coinsPerVideo);
    SetCashTxt(std::to_string(cash));
    SetWeaponInfo(selectedWeapon);  // a weapon the coins made affordable shows its buy button
}

// A dialog with one centred "OK" that clicks and closes it, and no close button.
void WeaponSelection::ShowOkDialog(const std::string& heading, const std::string& msg) {
    if (!popupPrefab) {
        engine::Log::warning("WeaponSelection: no popupPrefab: cannot show \"" + heading + "\"");
        return;
    }
    PopupHandler* popup = engine::instantiate(*popupPrefab).component<PopupHandler>();
    if (!popup) {
        engine::Log::warning("WeaponSelection: popupPrefab has no PopupHandler");
        return;
    }
    engine::Handle<PopupHandler> dialog(popup);
    popup->SetupPopup(heading, msg, [dialog] {
        playButtonSound();
        if (PopupHandler* p = dialog.get()) p->DestroyPopup();
    }, nullptr);
    popup->SetPositiveBtnTxt("OK");
    popup->HideCloseBtn();
}

}  // namespace game
