#pragma once
// GameUI: the mission HUD, on the root of the HUD canvas (the scene object named "GameUI"). It
// shows what the mission manager pushes into it (hit points, ammunition in the magazine and in
// reserve, countdown, the bomb's height hint, the defuse progress) and keeps no game state of its
// own. It owns the pause button and the defuse button: the defuse button shows only while the
// player is at the bomb, and holding it raises the class-level BombDefuseStarted, letting go
// BombDefuseStopped, which the mission manager turns into the defusal.
//
// Display rules: hit points are floored and never below 0, red under 20; the countdown is whole
// seconds (halves to even), never below 0, red at 14 and under; icons take their number's
// colour. Defuse button down: the defusal panel shows, the parts listed in
// objectsToHideWhileDefusing hide, then BombDefuseStarted; up: the panel hides,
// BombDefuseStopped, then the parts show again. A defuse button hidden while held (the player
// left the bomb, the HUD hid) is released there and then, so the defusal always hears its stop.
//
// On its first frame it makes the pause screen from pauseScreenPrefab, hidden, hides the defuse
// button and panel, and takes the player's HUD size setting (Prefs) for its canvas. The pause button pauses as the Escape key does (PauseScreen::Pause).
// On desktops holding E (or a pad's defuse button) holds the defuse button, through the same
// press and release a finger makes.
//
// The touch controls (touchControls: the stick, the action buttons, the pause button) show only
// while touch is the active input (engine/input/input.h): the mouse and keys or a pad hide them,
// the first touch brings them back. The defuse button then stays where it is, held by its key,
// but draws nothing; defuseKeyHint names the key instead ("HOLD E TO DEFUSE"), and the
// defusal panel with its progress shows as with a finger. A control listed in
// objectsToHideWhileDefusing stays hidden while the defusal runs, whatever the input.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {
class Graphic;
class Image;
class Template;
class Text;
}  // namespace engine

namespace game {

class PauseScreen;

class GameUI : public engine::Component {
public:
    std::shared_ptr<engine::Template> pauseScreenPrefab;
    engine::Handle<engine::Text> playerHPTxt;          // hit-point number
    engine::Handle<engine::Image> playerHPImg;         // health icon, coloured like the number
    engine::Handle<engine::Text> ammoTxt;              // "magazine / reserve"
    engine::Handle<engine::Text> bombTimerTxt;         // countdown, whole seconds
    engine::Handle<engine::Image> bombTimerImg;        // countdown icon, coloured like the number
    engine::Handle<engine::Text> bombHeightInfoTxt;    // the bomb's height hint
    engine::Handle<engine::GameObject> defuseBtn;      // shown only near the bomb
    engine::Handle<engine::GameObject> defuseInfo;     // the defusal panel, shown while defusing
    engine::Handle<engine::Image> defuseProgressImg;   // filled image: the progress in [0, 1]
    std::vector<engine::Handle<engine::GameObject>> objectsToHideWhileDefusing;
    std::vector<engine::Handle<engine::GameObject>> touchControls;  // shown for touch only
    engine::Handle<engine::GameObject> defuseKeyHint;  // names the defuse key (its text below it)
    engine::Handle<engine::GameObject> pauseScreen;    // made on the first frame
    engine::Handle<PauseScreen> pauseScreenHandler;    // its component

    // Shared by every HUD; handlers are told nothing else.
    static engine::Event<> BombDefuseStarted;
    static engine::Event<> BombDefuseStopped;

    void UpdatePlayerHP(float hitPoints);
    // The magazine beside the reserve: "30 / 90".
    void UpdateAmmo(int bullets, int reserve);
    void UpdateBombTimer(float time);  // seconds left
    void SetAmmoTxt(const std::string& txt);
    void SetAmmoColor(const engine::Color& clr);
    void SetHPColor(const engine::Color& clr);  // the number and the icon
    void SetBombHeightInfoTxt(const std::string& txt);
    void SetBombDefuseProgress(float progress);
    void ShowDefuseBtn(bool show);
    void ShowDefuseInfo(bool show);
    void ShowObjectsToHideWhileDefusing(bool show);  // in array order
    void EnableUI(bool enable);                      // the whole HUD

    void PauseBtn_OnClick();
    void DefuseBtn_OnPointerDown();
    void DefuseBtn_OnPointerUp();

    // The HUD's size as a factor of its authored size (the canvas scales about the screen).
    void SetHudScale(float scale);

    // The numbers shown: hit points floored, at least 0; seconds rounded (halves to even), at
    // least 0. Values beyond an int's range show its end; not-a-number shows 0.
    static int ShownHitPoints(float hitPoints);
    static int ShownSeconds(float time);

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;

private:
    void OnPlayerEnteredBombVicinity();
    void OnPlayerLeftBombVicinity();
    // Shows the controls for the active input (see the top).
    void OnActiveInputSwitched();
    void ShowControlsFor(engine::InputKind kind);
    void ShowDefuseKeyHint();
    bool PartShown(const engine::Handle<engine::GameObject>& part) const;  // by the input and the defusal

    struct Shade {
        engine::Handle<engine::Graphic> graphic;
        float alpha;  // as authored
    };
    std::vector<Shade> defuseBtnShades_;  // the defuse button's graphics, to draw or not
    engine::InputKind controlsKind_ = engine::InputKind::Touch;
    bool defusing_ = false;
    bool atBomb_ = false;

    engine::Vec2 authoredReference_{0.f};  // the canvas's reference resolution at creation
};

void registerGameUITypes();

}  // namespace game
