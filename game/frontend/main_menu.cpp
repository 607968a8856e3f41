/*
 * Drives the main menu: its buttons, its dialogs, the back key and the advertising banner.
 * Start-up loads the key bindings and weapon list, settles consent and builds a hidden exit dialog
 * that is reused for the life of the menu. The settings panel and the weapon advice are instead
 * created from templates when needed. Handles record which dialog is open, and onTick uses them to
 * decide what a back press closes. Scene changes go through the LevelLoader singleton; most
 * services are optional, and their steps are skipped when they are absent.
 */
#include "game/frontend/main_menu.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"
#include "game/frontend/settings.h"
#include "game/rules/input_bindings.h"
#include "game/services/app_store_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/share_manager.h"
#include "game/shop/weapons_info.h"

namespace game {

namespace {
// Callers get null after the warning and stay in the menu.
LevelLoader* router() {
    LevelLoader* r = LevelLoader::Instance();
    if (!r) engine::Log::warning("MainMenu: no LevelLoader to switch scenes");
    return r;
}
void startGame() {
    if (LevelLoader* r = router()) r->StartGame(true);
}
void goToWeaponSelection() {
    if (LevelLoader* r = router()) r->GoToWeaponSelection();
}
}  // namespace

void MainMenu::onStart() {
    keys_ = InputBindings::Load();
    // A kit that reaches no advertising network (the browser's) has nothing to ask consent for.
    if (engine::PrefsStore::instance().getInt(Prefs::k_gdpr, 0) == 1 || !engine::Ads::instance().needsConsent()) StartAds();
    else if (engine::GameObject* panel = GdprPopUp.get()) panel->setActive(true);

    weaponsInfo = WeaponsInfo::Load();
    // The menu may be entered with the clock slowed or stopped, so normal speed is restored.
    world().clock().timeScale = 1;
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(1);

    PrepareExitPopup();

    Prefs* prefs = Prefs::Instance();
    // Without Prefs the label keeps the text it already has.
    if (engine::Text* t = cashTxt.get(); t && prefs) t->text = "Cash: " + std::to_string(prefs->CurrentCash());
    // The store rating prompt comes up over the menu, never over another scene.
    if (AppStoreManager* store = AppStoreManager::Instance()) store->ConsiderRatingPopup();
}

// Builds the dialog once and leaves it hidden, so the back key only has to change its visibility.
// If the template or its PopupHandler is missing, exitPopupHandler stays empty and a back press
// with nothing else open does nothing.
void MainMenu::PrepareExitPopup() {
    if (!popupPrefab) {
        engine::Log::warning("MainMenu: no popupPrefab, so no exit dialog");
        return;
    }
    engine::GameObject& go = engine::instantiate(*popupPrefab);
    go.setName("ExitPopup");  // scripts and the log tell the dialogs apart by name
    PopupHandler* popup = go.component<PopupHandler>();
    exitPopup = &go;
    exitPopupHandler = popup;
    if (!popup) {
        engine::Log::warning("MainMenu: the popupPrefab has no PopupHandler, so no exit dialog");
        return;
    }
    popup->HidePopup();
    // The answers hold a handle and not a bare pointer, so they do nothing if the menu is gone
    // when they are called.
    engine::Handle<MainMenu> self(this);
    popup->SetupPopup(
        exitHeading, exitMsg,
        [self] {
            if (MainMenu* m = self.get()) m->ExitPositiveBtn_OnClick();
        },
        [self] {
            if (MainMenu* m = self.get()) m->ExitNegativeBtn_OnClick();
        });
    popup->HideCloseBtn();
    // The back key toggles this dialog from onTick; the dialog must not answer it as well.
    popup->SetBackKeyAnswers(false);
}

void MainMenu::StartAds() {
    engine::Ads& ads = engine::Ads::instance();
    ads.initialize();
    ads.showBanner(engine::BannerPosition::Top, engine::BannerType::SmartBanner);
}

// The consent is passed on and stored before StartAds, so the network is initialised with the
// answer in place. The stored 1 makes onStart skip the panel next time.
void MainMenu::GdprCConsent() {
    playButtonSound();
    engine::Ads::instance().setConsent(true);
    engine::PrefsStore::instance().setInt(Prefs::k_gdpr, 1);
    if (engine::GameObject* panel = GdprPopUp.get()) panel->setActive(false);
    StartAds();
}

// Any PopupHandler other than the exit dialog counts, such as the one ShowWeaponAdvice creates.
bool MainMenu::IsOtherDialogUp() const {
    for (const PopupHandler* p : world().findComponents<PopupHandler>())
        if (p != exitPopupHandler.get()) return true;
    return false;
}

// One press does one thing, in a fixed order: hide a visible exit dialog, else leave the press
// alone if another dialog exists, else close the settings, else show the exit dialog.
void MainMenu::onTick() {
    if (!keys_ || !keys_->Down(Action::Back, world().system<engine::Input>())) return;
    PopupHandler* exit = exitPopupHandler.get();
    if (exit && exit->IsVisible()) {
        exit->SetPopupVisibility(false);
        return;
    }
    if (IsOtherDialogUp()) return;
    // A panel closed in this frame still takes this press.
    if (engine::GameObject* panel = settingsPanel.get()) {
        if (!panel->isWaitingForDestroy()) CloseSettings();
        return;
    }
    if (exit) exit->SetPopupVisibility(true);
}

// Clicking the Done button runs the same action as a player's tap, including its sound. If the
// button is missing or inactive, the panel is destroyed directly.
void MainMenu::CloseSettings() {
    engine::GameObject* panel = settingsPanel.get();
    if (!panel) return;
    Settings* settings = panel->component<Settings>();
    engine::Button* done = settings ? settings->doneBtn.get() : nullptr;
    if (done && done->isActiveAndEnabled()) done->click();
    else world().destroy(*panel);
}

// StartAds shows the banner, and it would otherwise stay on screen after the menu has gone.
void MainMenu::onDisable() { engine::Ads::instance().hideBanner(); }

void MainMenu::ExitPositiveBtn_OnClick() {
    playButtonSound();
    engine::AppPaths::quit(0);
}

void MainMenu::ExitNegativeBtn_OnClick() {
    playButtonSound();
    // The dialog is hidden and not destroyed, because the next back press shows the same one
    // again.
    if (PopupHandler* exit = exitPopupHandler.get()) exit->HidePopup();
}

// Advice is due when some shop weapon costs more than the selected one, is affordable and is not
// owned. With a selected weapon at 500 and 1200 cash, an unowned one at 1000 qualifies, but one at
// 1500 does not.
bool MainMenu::IsWeaponAdviceDue() const {
    Prefs* prefs = Prefs::Instance();
    if (!weaponsInfo || !prefs) return false;
    const WeaponRef selected = weaponsInfo->SelectedWeapon();
    if (!selected) return false;
    const int cash = prefs->CurrentCash();
    for (const WeaponRef& w : weaponsInfo->ShopWeapons())
        if (w != selected && selected->price < w->price && cash >= w->price && !prefs->HasWeapon(w->weaponName))
            return true;
    return false;
}

void MainMenu::PlayBtn_OnClick() {
    playButtonSound();
    if (IsWeaponAdviceDue()) ShowWeaponAdvice();
    else startGame();
}

// If the dialog cannot be built, the game starts at once, so a missing template never blocks the
// play button.
void MainMenu::ShowWeaponAdvice() {
    if (!popupPrefab) {
        startGame();
        return;
    }
    engine::GameObject& go = engine::instantiate(*popupPrefab);
    go.setName("WeaponAdvicePopup");
    PopupHandler* popup = go.component<PopupHandler>();
    if (!popup) {
        startGame();
        return;
    }
    // The answers leave the dialog to the scene change that follows them.
    popup->SetupPopup(
        weaponAdviceHeading, weaponAdviceMsg,
        [] {
            playButtonSound();
            goToWeaponSelection();
        },
        [] {
            playButtonSound();
            startGame();
        });
    popup->SetPositiveBtnTxt("WEAPONS");
    popup->SetNegativeBtnTxt("START");
    engine::Handle<PopupHandler> dialog(popup);
    // Closing chooses neither answer: the dialog goes away and the player stays in the menu. The
    // handle covers a dialog that is already gone.
    popup->SetCloseBtnAction([dialog] {
        playButtonSound();
        if (PopupHandler* p = dialog.get()) p->DestroyPopup();
    });
    popup->ShowCloseBtn();
}

void MainMenu::WeaponsBtn_OnClick() {
    playButtonSound();
    goToWeaponSelection();
}

void MainMenu::SettingsBtn_OnClick() {
    playButtonSound();
    if (!settingsPrefab) {
        engine::Log::warning("MainMenu: no settingsPrefab to open");
        return;
    }
    // Only one panel is open at a time. One that is already waiting to be destroyed does not
    // count, so a new panel can be opened in the same frame.
    if (engine::GameObject* open = settingsPanel.get(); open && !open->isWaitingForDestroy()) return;
    engine::GameObject& panel = engine::instantiate(*settingsPrefab);
    settingsPanel = &panel;
    if (Settings* settings = panel.component<Settings>()) {
        // The action holds this very panel and does not read settingsPanel, which may point to a
        // newer one by the time it runs.
        engine::Handle<engine::GameObject> instance(panel);
        settings->SetDoneBtnAction([instance] {
            playButtonSound();
            if (engine::GameObject* p = instance.get()) p->world().destroy(*p);
        });
    }
}

void MainMenu::MoreGamesBtn_OnClick() {
    playButtonSound();
    // Without the store manager the button only makes its sound; the rating and share buttons
    // behave the same way.
    if (AppStoreManager* store = AppStoreManager::Instance()) store->OpenMoreGames();
}

void MainMenu::RateUsBtn_OnClick() {
    playButtonSound();
    if (AppStoreManager* store = AppStoreManager::Instance()) store->OpenRatingPage();
}

void MainMenu::ShareBtn_OnClick() {
    playButtonSound();
    if (ShareManager* share = ShareManager::Instance()) share->Share("I'm playing this game:", true, "", "", "Share via...");
}

// IsWeaponAdviceDue is registered with no setter, since it is worked out on each read and has no
// stored value.
void registerMainMenuTypes() {
    engine::TypeRegistry::instance()
        .add<MainMenu>("MainMenu")
        .field("exitHeading", &MainMenu::exitHeading)
        .field("exitMsg", &MainMenu::exitMsg)
        .field("popupPrefab", &MainMenu::popupPrefab)
        .field("settingsPrefab", &MainMenu::settingsPrefab)
        .field("weaponAdviceHeading", &MainMenu::weaponAdviceHeading)
        .field("weaponAdviceMsg", &MainMenu::weaponAdviceMsg)
        .state("exitPopup", &MainMenu::exitPopup)
        .state("exitPopupHandler", &MainMenu::exitPopupHandler)
        .field("GdprPopUp", &MainMenu::GdprPopUp)
        .state("weaponsInfo", &MainMenu::weaponsInfo)
        .field("cashTxt", &MainMenu::cashTxt)
        .state("settingsPanel", &MainMenu::settingsPanel)
        .property("IsWeaponAdviceDue", &MainMenu::IsWeaponAdviceDue, nullptr)
        .method("PlayBtn_OnClick", &MainMenu::PlayBtn_OnClick)
        .method("WeaponsBtn_OnClick", &MainMenu::WeaponsBtn_OnClick)
        .method("SettingsBtn_OnClick", &MainMenu::SettingsBtn_OnClick)
        .method("MoreGamesBtn_OnClick", &MainMenu::MoreGamesBtn_OnClick)
        .method("RateUsBtn_OnClick", &MainMenu::RateUsBtn_OnClick)
        .method("ShareBtn_OnClick", &MainMenu::ShareBtn_OnClick)
        .method("GdprCConsent", &MainMenu::GdprCConsent);
}

}  // namespace game
