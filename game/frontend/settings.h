#pragma once
// Settings: the settings panel the main menu opens over itself, in pages (Audio: the music and
// sound switches; Controls: the aim sensitivity, the aim sensitivity through the sights, mouse
// smoothing; Graphics: the HUD's size, the frame-time counter), one shown at a time under a row
// of tabs, and a done button whose action the opener supplies. Each switch is a pair of buttons
// of which exactly one is shown, telling the current state; pressing it flips the state. Each
// slider shows its value and unit beside it. Every change takes effect and is stored at once
// (no cancel); the panel holds nothing of its own but the page shown.
//
// The switches go through the audio manager (which stores them); the sliders store under the
// keys Prefs holds. Each slider's value-changed event is bound in the template to its handler
// here; the value is the stored setting itself (the HUD's size in percent, stored as a factor).
//
// Opening the panel sets each slider's range before its value, so a stored setting is clamped
// once, to the range offered here, and not to whatever range the template's slider had. Opening
// stores only a setting that was out of that range (the clamped value, which the game uses from
// then on); a setting never stored stays unstored, so it keeps following its default.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Button;
class Slider;
class Text;
}  // namespace engine

namespace game {

class Prefs;

class Settings : public engine::Component {
public:
    engine::Handle<engine::Button> musicOnBtn;   // shown while music is on; turns it off
    engine::Handle<engine::Button> musicOffBtn;  // shown while music is off; turns it on
    engine::Handle<engine::Button> soundOnBtn;
    engine::Handle<engine::Button> soundOffBtn;
    engine::Handle<engine::Slider> aimSensiSlider;
    engine::Handle<engine::Button> doneBtn;
    float minSensi = 0.03f;  // lowest aim sensitivity offered, degrees a pixel
    float maxSensi = 0.45f;  // highest

    // Beyond the switches and the aim: optional; a panel without them works as before.
    engine::Handle<engine::Slider> zoomAimSensiSlider;  // aim sensitivity through the sights
    // The zoom's field of view over the view's, by which an unset sights sensitivity follows the
    // aim on this panel (authored for the starting weapon's sights; a mission uses each
    // weapon's own).
    float zoomFovRatio = 1.f;
    engine::Handle<engine::Slider> hudSizeSlider;       // percent, Prefs' HUD scale range
    engine::Handle<engine::Text> aimSensiValueTxt;      // the values beside the sliders
    engine::Handle<engine::Text> zoomAimSensiValueTxt;
    engine::Handle<engine::Text> hudSizeValueTxt;
    engine::Handle<engine::Button> mouseSmoothingOnBtn;  // shown while the mouse is eased; turns it off
    engine::Handle<engine::Button> mouseSmoothingOffBtn;
    engine::Handle<engine::Button> frameTimeOnBtn;       // shown while the counter is on; turns it off
    engine::Handle<engine::Button> frameTimeOffBtn;

    // The pages in tab order and their tabs (the tab of the page shown takes the selected colours).
    std::vector<engine::Handle<engine::GameObject>> pages;
    std::vector<engine::Handle<engine::Button>> pageTabs;
    engine::Color tabSelectedClr = engine::Color::white();
    engine::Color tabNormalClr = engine::Color::white();
    engine::Color tabSelectedTextClr = engine::Color::black();
    engine::Color tabNormalTextClr = engine::Color::white();
    int currentPage = 0;

    void MusicOnBtn_OnClick();
    void MusicOffBtn_OnClick();
    void SoundOnBtn_OnClick();
    void SoundOffBtn_OnClick();
    void AimSensiSlider_OnValueChanged(float value);
    void ZoomAimSensiSlider_OnValueChanged(float value);
    void HudSizeSlider_OnValueChanged(float value);  // percent
    void MouseSmoothingOnBtn_OnClick();
    void MouseSmoothingOffBtn_OnClick();
    void FrameTimeOnBtn_OnClick();
    void FrameTimeOffBtn_OnClick();
    // Shows page `index` (counted from 0 in tab order) and hides the others; out of range: nothing.
    void ShowPage(int index);
    // Adds `action` to the done button's click listeners.
    void SetDoneBtnAction(std::function<void()> action);

protected:
    void onStart() override;

private:
    friend void registerSettingsTypes();
    void UpdateMusicBtn();
    void UpdateSoundBtn();
    void UpdateMouseSmoothingBtn();
    void UpdateFrameTimeBtn();
    void Flip(void (Prefs::*set)(bool), bool on, void (Settings::*update)());
    void InitAimSensiSlider();
    void InitZoomAimSensiSlider();
    void InitHudSizeSlider();
    void ShowValues();
    // Sets a slider's rounding and range, then its value, with the handlers' storing held back.
    void Prepare(engine::Slider& slider, float min, float max, float value, bool wholeNumbers = false);

    bool preparing = false;  // a slider is being set up: its value changes are not the player's
};

void registerSettingsTypes();

}  // namespace game
