#pragma once
// MainMenu: the controller of the main menu scene. Its handlers are bound to the menu's buttons
// (play, weapons, settings, more games, rate, share) and to the consent panel's accept button.
//
// First frame: the advertising-consent gate (stored "Gdpr" 1, or an advertising kit that needs
// no consent: the ads mediation starts and a banner shows along the top edge; otherwise the
// consent panel comes up and no ads run), the
// weapon catalogue, the game clock back at time scale 1 and the music at full volume (a mission
// left through its pause screen stopped the one and lowered the other), the cash readout, and
// the exit dialog made once and kept hidden, then the store rating prompt when it is due.
//
// Play first looks for a better weapon: the first shop weapon (cheapest first) that is not the
// selected one, costs more than it, is affordable and not owned brings up the weapon advice
// (WEAPONS goes to the shop, START starts the mission); with none, the mission starts with an
// advert first. The advice is asked again on every press while it holds.
//
// The back key (Escape) hides the exit dialog when it is shown; otherwise a dialog that is up
// answers it itself, an open settings panel closes as its done button does, and else the exit
// dialog shows. The exit dialog's positive answer quits the application.
//
// The banner is hidden when the menu's component is disabled (the scene is left).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Template;
class Text;
}  // namespace engine

namespace game {

class InputBindings;
class PopupHandler;
class WeaponsInfo;

class MainMenu : public engine::Component {
public:
    std::string exitHeading;
    std::string exitMsg;
    std::shared_ptr<engine::Template> popupPrefab;
    std::shared_ptr<engine::Template> settingsPrefab;
    std::string weaponAdviceHeading;
    std::string weaponAdviceMsg;
    engine::Handle<engine::GameObject> exitPopup;        // made on the first frame
    engine::Handle<PopupHandler> exitPopupHandler;
    engine::Handle<engine::GameObject> GdprPopUp;        // the consent panel, inactive in the scene
    std::shared_ptr<WeaponsInfo> weaponsInfo;            // loaded on the first frame; may be none
    // Beyond the above: the cash readout ("Cash: 1250"), optional, and the open settings panel.
    engine::Handle<engine::Text> cashTxt;
    engine::Handle<engine::GameObject> settingsPanel;

    void PlayBtn_OnClick();
    void WeaponsBtn_OnClick();
    void SettingsBtn_OnClick();
    void MoreGamesBtn_OnClick();
    void RateUsBtn_OnClick();
    void ShareBtn_OnClick();
    void GdprCConsent();

protected:
    void onStart() override;
    void onTick() override;
    void onDisable() override;

private:
    friend void registerMainMenuTypes();
    void ExitPositiveBtn_OnClick();
    void ExitNegativeBtn_OnClick();
    void ShowWeaponAdvice();
    // A cheaper selected weapon than an affordable, unowned shop weapon (see above).
    bool IsWeaponAdviceDue() const;
    void StartAds();
    void PrepareExitPopup();
    // A dialog other than the exit dialog is up (one answered in this frame counts).
    bool IsOtherDialogUp() const;
    void CloseSettings();
    std::shared_ptr<InputBindings> keys_;
};

void registerMainMenuTypes();

}  // namespace game
