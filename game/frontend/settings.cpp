/*
 * Fills the settings panel from Prefs when it starts, then turns each press or drag into a stored
 * setting and redraws what shows it. A switch changes its setting first and re-reads Prefs
 * afterwards, so the button shown follows what Prefs holds. Setting up a slider can raise the same
 * event as a drag, so Prepare holds up the shared preparing flag, and the slider handlers return
 * while it is up. Without a Prefs instance the switches show fixed defaults and the sliders stay
 * as the template left them.
 */
#include "game/frontend/settings.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/app/prefs.h"
#include "game/services/audio_manager.h"

namespace game {

namespace {
// Each handle is checked by itself, so a panel lacking an optional pair, or one half of it, still
// works.
void showPair(const engine::Handle<engine::Button>& on, const engine::Handle<engine::Button>& off, bool state) {
    if (engine::Button* b = on.get()) b->gameObject().setActive(state);
    if (engine::Button* b = off.get()) b->gameObject().setActive(!state);
}
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}
// The float stored under `key`, if one is.
bool storedFloat(std::string_view key, float& out) {
    engine::PrefsStore& store = engine::PrefsStore::instance();
    engine::PrefsStore::Kind kind;
    // A value stored under the key as another kind counts as not stored, so the callers write
    // nothing back for it.
    if (!store.kindOf(key, kind) || kind != engine::PrefsStore::Kind::Float) return false;
    out = store.getFloat(key);
    return true;
}
// Stores the slider's value when the stored setting was out of its range.
template <class Store>
void storeIfClamped(std::string_view key, float shown, Store store) {
    // A stored 0.6 that the slider shows as 0.45 is replaced by 0.45; a stored 0.2 shown as 0.2 is
    // left alone. `shown` must therefore be read after the slider has its range and value.
    float stored = 0;
    if (storedFloat(key, stored) && stored != shown) store(shown);
}
}  // namespace

void Settings::onStart() {
    ShowPage(currentPage);
    UpdateMusicBtn();
    UpdateSoundBtn();
    UpdateMouseSmoothingBtn();
    UpdateFrameTimeBtn();
    InitAimSensiSlider();
    InitZoomAimSensiSlider();
    InitHudSizeSlider();
    // Must come last: the slider handlers return early during the set-up above and so skip their
    // own ShowValues, which would leave the template's texts beside the sliders.
    ShowValues();
}

void Settings::UpdateMusicBtn() {
    Prefs* prefs = Prefs::Instance();
    // Without Prefs music counts as on, and so does sound below; mouse smoothing and the
    // frame-time counter count as off.
    showPair(musicOnBtn, musicOffBtn, prefs ? prefs->IsMusicOn() : true);
}

void Settings::UpdateSoundBtn() {
    Prefs* prefs = Prefs::Instance();
    showPair(soundOnBtn, soundOffBtn, prefs ? prefs->IsSoundOn() : true);
}

void Settings::UpdateMouseSmoothingBtn() {
    Prefs* prefs = Prefs::Instance();
    showPair(mouseSmoothingOnBtn, mouseSmoothingOffBtn, prefs && prefs->IsMouseSmoothingOn());
}

void Settings::UpdateFrameTimeBtn() {
    Prefs* prefs = Prefs::Instance();
    showPair(frameTimeOnBtn, frameTimeOffBtn, prefs && prefs->IsFrameTimeShown());
}

void Settings::ShowPage(int index) {
    // With an empty page list every index is refused, so the tabs then keep their template colours
    // as well.
    if (index < 0 || index >= int(pages.size())) return;
    currentPage = index;
    for (int i = 0; i < int(pages.size()); ++i)
        if (engine::GameObject* page = pages[size_t(i)].get()) page->setActive(i == index);
    // Tabs are walked apart from the pages, so the two lists may differ in length and an empty tab
    // handle is skipped.
    for (int i = 0; i < int(pageTabs.size()); ++i) {
        engine::Button* tab = pageTabs[size_t(i)].get();
        if (!tab) continue;
        const bool selected = i == index;
        if (engine::Image* face = tab->component<engine::Image>()) face->color = selected ? tabSelectedClr : tabNormalClr;
        if (engine::Text* label = tab->gameObject().componentInChildren<engine::Text>(true))
            label->color = selected ? tabSelectedTextClr : tabNormalTextClr;
    }
}

namespace {
void enableMusic(bool on) {
    // Prefs is written directly only when there is no audio manager, so the choice is still kept.
    // With neither, nothing changes and the pair is redrawn as it was.
    if (AudioManager* audio = AudioManager::Instance()) audio->EnableMusic(on);
    else if (Prefs* prefs = Prefs::Instance()) prefs->SetIsMusicOn(on);
}
void enableSound(bool on) {
    if (AudioManager* audio = AudioManager::Instance()) audio->EnableSound(on);
    else if (Prefs* prefs = Prefs::Instance()) prefs->SetIsSoundOn(on);
}
}  // namespace

// The click starts before the switch: turning sound off cuts it short, turning it on lets the
// rest of it be heard.
void Settings::MusicOnBtn_OnClick() {
    playButtonSound();
    // The button names the current state, so the On button passes false: UpdateMusicBtn then reads
    // music as off, hides musicOnBtn and shows musicOffBtn. The other switches follow the same
    // pattern.
    enableMusic(false);
    UpdateMusicBtn();
}
void Settings::MusicOffBtn_OnClick() {
    playButtonSound();
    enableMusic(true);
    UpdateMusicBtn();
}
void Settings::SoundOnBtn_OnClick() {
    playButtonSound();
    enableSound(false);
    UpdateSoundBtn();
}
void Settings::SoundOffBtn_OnClick() {
    playButtonSound();
    enableSound(true);
    UpdateSoundBtn();
}

// The click first, then the setting, then the pair that shows it.
void Settings::Flip(void (Prefs::*set)(bool), bool on, void (Settings::*update)()) {
    // `set` and `update` must belong to the same setting, or the pair redrawn would not be the one
    // that changed.
    playButtonSound();
    if (Prefs* prefs = Prefs::Instance()) (prefs->*set)(on);
    (this->*update)();
}
void Settings::MouseSmoothingOnBtn_OnClick() { Flip(&Prefs::SetIsMouseSmoothingOn, false, &Settings::UpdateMouseSmoothingBtn); }
void Settings::MouseSmoothingOffBtn_OnClick() { Flip(&Prefs::SetIsMouseSmoothingOn, true, &Settings::UpdateMouseSmoothingBtn); }
void Settings::FrameTimeOnBtn_OnClick() { Flip(&Prefs::SetIsFrameTimeShown, false, &Settings::UpdateFrameTimeBtn); }
void Settings::FrameTimeOffBtn_OnClick() { Flip(&Prefs::SetIsFrameTimeShown, true, &Settings::UpdateFrameTimeBtn); }

// Relies on the slider calling its listeners from inside these setters, while the flag is up. A
// plain bool is enough because AimSensiSlider_OnValueChanged, the handler that itself calls
// Prepare, returns before doing so when the flag is already up.
void Settings::Prepare(engine::Slider& slider, float min, float max, float value, bool wholeNumbers) {
    preparing = true;
    // Rounding to whole numbers changes the value too: not the player's change either.
    slider.setWholeNumbers(wholeNumbers);
    slider.setMinValue(min);
    slider.setMaxValue(max);
    slider.setValue(value);
    preparing = false;
}

void Settings::InitAimSensiSlider() {
    engine::Slider* slider = aimSensiSlider.get();
    Prefs* prefs = Prefs::Instance();
    if (!slider || !prefs) return;
    Prepare(*slider, minSensi, maxSensi, prefs->AimSensitivity());
    storeIfClamped(Prefs::k_aimSensitivity, slider->value(), [prefs](float v) { prefs->SetAimSensitivity(v); });
}

// Runs after the aim slider's set-up in onStart: an unset sights sensitivity is derived from the
// aim, which that set-up may just have stored again, clamped.
void Settings::InitZoomAimSensiSlider() {
    engine::Slider* slider = zoomAimSensiSlider.get();
    Prefs* prefs = Prefs::Instance();
    if (!slider || !prefs) return;
    Prepare(*slider, minSensi, maxSensi, prefs->ZoomAimSensitivity(zoomFovRatio));
    storeIfClamped(Prefs::k_zoomAimSensitivity, slider->value(), [prefs](float v) { prefs->SetZoomAimSensitivity(v); });
}

void Settings::InitHudSizeSlider() {
    engine::Slider* slider = hudSizeSlider.get();
    Prefs* prefs = Prefs::Instance();
    if (!slider || !prefs) return;
    // The factor becomes a whole percent: a scale of 0.874 gives 87.4, which the slider rounds to
    // 87.
    Prepare(*slider, Prefs::kMinHudScale * 100.f, Prefs::kMaxHudScale * 100.f, prefs->HudScale() * 100.f, true);
    // The percent slider rounds: only a stored size out of the range is written back.
    float stored = 0;
    // The stored float is compared with HudScale() and not with the slider, as storeIfClamped
    // would do: 87 against 0.874 would look like a change, and merely opening the panel would
    // overwrite the player's size.
    if (storedFloat(Prefs::k_hudScale, stored) && stored != prefs->HudScale()) prefs->SetHudScale(prefs->HudScale());
}

void Settings::ShowValues() {
    // Degrees of turn per pixel of a drag (or count of the mouse), and percent of the HUD's size.
    if (engine::Slider* s = aimSensiSlider.get()) setText(aimSensiValueTxt, fmt::format("{:.2f}°/px", s->value()));
    if (engine::Slider* s = zoomAimSensiSlider.get()) setText(zoomAimSensiValueTxt, fmt::format("{:.2f}°/px", s->value()));
    if (engine::Slider* s = hudSizeSlider.get()) setText(hudSizeValueTxt, fmt::format("{:.0f}%", s->value()));
}

void Settings::AimSensiSlider_OnValueChanged(float value) {
    if (preparing) return;
    Prefs* prefs = Prefs::Instance();
    if (!prefs) return;
    // The aim is stored before the sights slider is set, because ZoomAimSensitivity derives an
    // unset value from it. Prepare keeps that move from being stored, so the sights stay unset and
    // follow the next drag too.
    prefs->SetAimSensitivity(value);
    // A sights sensitivity the player never set follows the aim.
    if (engine::Slider* zoom = zoomAimSensiSlider.get(); zoom && !prefs->HasZoomAimSensitivity())
        Prepare(*zoom, minSensi, maxSensi, prefs->ZoomAimSensitivity(zoomFovRatio));
    ShowValues();
}

void Settings::ZoomAimSensiSlider_OnValueChanged(float value) {
    if (preparing) return;
    // Once the player's own value is stored here, dragging the aim slider no longer moves this
    // one.
    if (Prefs* prefs = Prefs::Instance()) prefs->SetZoomAimSensitivity(value);
    ShowValues();
}

void Settings::HudSizeSlider_OnValueChanged(float value) {
    if (preparing) return;
    // Undoes the factor of 100 from InitHudSizeSlider: 85 percent is stored as 0.85.
    if (Prefs* prefs = Prefs::Instance()) prefs->SetHudScale(value / 100.f);
    ShowValues();
}

void Settings::SetDoneBtnAction(std::function<void()> action) {
    // An empty action is not added, since calling an empty std::function throws. Calling this
    // twice adds two listeners, and both run on a click.
    if (engine::Button* b = doneBtn.get(); b && action) b->addListener(std::move(action));
}

// The template refers to fields and handlers by these names. SetDoneBtnAction is absent because
// its std::function argument comes from the code that opens the panel.
void registerSettingsTypes() {
    engine::TypeRegistry::instance()
        .add<Settings>("Settings")
        .field("musicOnBtn", &Settings::musicOnBtn)
        .field("musicOffBtn", &Settings::musicOffBtn)
        .field("soundOnBtn", &Settings::soundOnBtn)
        .field("soundOffBtn", &Settings::soundOffBtn)
        .field("aimSensiSlider", &Settings::aimSensiSlider)
        .field("doneBtn", &Settings::doneBtn)
        .field("minSensi", &Settings::minSensi)
        .field("maxSensi", &Settings::maxSensi)
        .field("zoomAimSensiSlider", &Settings::zoomAimSensiSlider)
        .field("zoomFovRatio", &Settings::zoomFovRatio)
        .field("hudSizeSlider", &Settings::hudSizeSlider)
        .field("aimSensiValueTxt", &Settings::aimSensiValueTxt)
        .field("zoomAimSensiValueTxt", &Settings::zoomAimSensiValueTxt)
        .field("hudSizeValueTxt", &Settings::hudSizeValueTxt)
        .field("mouseSmoothingOnBtn", &Settings::mouseSmoothingOnBtn)
        .field("mouseSmoothingOffBtn", &Settings::mouseSmoothingOffBtn)
        .field("frameTimeOnBtn", &Settings::frameTimeOnBtn)
        .field("frameTimeOffBtn", &Settings::frameTimeOffBtn)
        .field("pages", &Settings::pages)
        .field("pageTabs", &Settings::pageTabs)
        .field("tabSelectedClr", &Settings::tabSelectedClr)
        .field("tabNormalClr", &Settings::tabNormalClr)
        .field("tabSelectedTextClr", &Settings::tabSelectedTextClr)
        .field("tabNormalTextClr", &Settings::tabNormalTextClr)
        .state("currentPage", &Settings::currentPage)
        .state("preparing", &Settings::preparing)
        .method("MusicOnBtn_OnClick", &Settings::MusicOnBtn_OnClick)
        .method("MusicOffBtn_OnClick", &Settings::MusicOffBtn_OnClick)
        .method("SoundOnBtn_OnClick", &Settings::SoundOnBtn_OnClick)
        .method("SoundOffBtn_OnClick", &Settings::SoundOffBtn_OnClick)
        .method("AimSensiSlider_OnValueChanged", &Settings::AimSensiSlider_OnValueChanged)
        .method("ZoomAimSensiSlider_OnValueChanged", &Settings::ZoomAimSensiSlider_OnValueChanged)
        .method("HudSizeSlider_OnValueChanged", &Settings::HudSizeSlider_OnValueChanged)
        .method("MouseSmoothingOnBtn_OnClick", &Settings::MouseSmoothingOnBtn_OnClick)
        .method("MouseSmoothingOffBtn_OnClick", &Settings::MouseSmoothingOffBtn_OnClick)
        .method("FrameTimeOnBtn_OnClick", &Settings::FrameTimeOnBtn_OnClick)
        .method("FrameTimeOffBtn_OnClick", &Settings::FrameTimeOffBtn_OnClick)
        .method("ShowPage", &Settings::ShowPage);
}

}  // namespace game
