/*
 * Turns values pushed in by callers into HUD text and colours, and decides which HUD parts are
 * visible. Visibility rests on three remembered facts: the active input kind, whether the player
 * is at the bomb and whether a defusal is running. Bomb events, input switches and the defuse
 * button's press and release each change one of them and then refresh the parts that depend on it.
 * Bomb and input events are heard only between enable and disable, and start-up builds the pause
 * screen and records the defuse button's opacities before it applies the input state again.
 */
#include "game/hud/game_ui.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/runtime/window_driver.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/prefs.h"
#include "game/explosives/bomb.h"
#include "game/hud/pause_keys.h"
#include "game/hud/pause_screen.h"
#include "game/rules/input_bindings.h"

namespace game {

// Static, so one pair serves every GameUI and a listener needs no reference to the HUD that raises
// them.
engine::Event<> GameUI::BombDefuseStarted;
engine::Event<> GameUI::BombDefuseStopped;

namespace {

const engine::Color kRed = engine::Color::red();
const engine::Color kWhite = engine::Color::white();

// Handles are resolved at each use, and one that resolves to nothing is skipped, so a HUD without
// some of its parts still works.
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}
void setActive(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* go = h.get()) go->setActive(on);
}
// A whole number that fits an int: NaN is 0, the ends of the range stand for beyond them.
int toShownInt(double v) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

}  // namespace

// Flooring means 19.9 shows as 19 and anything from 0 up to 1 shows as 0, as do negative values.
int GameUI::ShownHitPoints(float hitPoints) { return std::max(toShownInt(std::floor(double(hitPoints))), 0); }

int GameUI::ShownSeconds(float time) {
    // Nearest whole number, halves to the even neighbour.
    return std::max(toShownInt(std::nearbyint(double(time))), 0);
}

void GameUI::UpdatePlayerHP(float hitPoints) {
    const int n = ShownHitPoints(hitPoints);
    setText(playerHPTxt, std::to_string(n));
    // The threshold is tested on the number shown, not the raw value, so text and colour agree:
    // 19.9 reads 19 and is red, 20.0 is white.
    SetHPColor(n < 20 ? kRed : kWhite);
}

void GameUI::UpdateAmmo(int bullets, int reserve) {
    SetAmmoTxt(std::to_string(bullets) + " / " + std::to_string(reserve));
}

void GameUI::UpdateBombTimer(float time) {
    const int n = ShownSeconds(time);
    setText(bombTimerTxt, std::to_string(n));
    // Uses the rounded seconds, so red begins with the displayed 14: 14.5 is already red, 14.6
    // shows 15 and stays white.
    const engine::Color c = n <= 14 ? kRed : kWhite;
    if (engine::Text* t = bombTimerTxt.get()) t->color = c;
    if (engine::Image* i = bombTimerImg.get()) i->color = c;
}

void GameUI::SetAmmoTxt(const std::string& txt) { setText(ammoTxt, txt); }

void GameUI::SetAmmoColor(const engine::Color& clr) {
    if (engine::Text* t = ammoTxt.get()) t->color = clr;
}

void GameUI::SetHPColor(const engine::Color& clr) {
    if (engine::Text* t = playerHPTxt.get()) t->color = clr;
    if (engine::Image* i = playerHPImg.get()) i->color = clr;
}

void GameUI::SetBombHeightInfoTxt(const std::string& txt) { setText(bombHeightInfoTxt, txt); }

void GameUI::SetBombDefuseProgress(float progress) {
    if (engine::Image* i = defuseProgressImg.get()) i->setFillAmount(progress);
}

// Showing the button also refreshes the key hint, which reads atBomb_; the flag must therefore be
// set first.
void GameUI::ShowDefuseBtn(bool show) {
    atBomb_ = show;
    setActive(defuseBtn, show);
    ShowDefuseKeyHint();
}
void GameUI::ShowDefuseInfo(bool show) { setActive(defuseInfo, show); }

// Passing true ends the defusing state rather than forcing the parts on: each goes through
// PartShown, so a listed touch control stays hidden while keys or a pad are active.
void GameUI::ShowObjectsToHideWhileDefusing(bool show) {
    // Set before the loop because PartShown reads it for each part.
    defusing_ = !show;
    // A copy: hiding a part may run handlers that change the HUD.
    const std::vector<engine::Handle<engine::GameObject>> parts = objectsToHideWhileDefusing;
    for (const auto& part : parts) setActive(part, PartShown(part));
}

// A touch control only for touch; a part hidden while defusing not while the defusal runs.
bool GameUI::PartShown(const engine::Handle<engine::GameObject>& part) const {
    const auto listed = [&](const std::vector<engine::Handle<engine::GameObject>>& list) {
        return std::find(list.begin(), list.end(), part) != list.end();
    };
    // Both conditions must hold, so a part in both lists shows only with touch active and no
    // defusal running. Routing both refreshes through this test keeps an input switch during a
    // defusal from bringing such a part back.
    return (controlsKind_ == engine::InputKind::Touch || !listed(touchControls)) &&
           !(defusing_ && listed(objectsToHideWhileDefusing));
}

void GameUI::ShowControlsFor(engine::InputKind kind) {
    // Stored first, as PartShown and ShowDefuseKeyHint both work from it.
    controlsKind_ = kind;
    const bool touch = kind == engine::InputKind::Touch;
    const std::vector<engine::Handle<engine::GameObject>> controls = touchControls;
    for (const auto& control : controls) setActive(control, PartShown(control));
    // The defuse button stays for its key to hold; it draws only for a finger.
    for (const Shade& shade : defuseBtnShades_)
        if (engine::Graphic* g = shade.graphic.get()) g->color.a = touch ? shade.alpha : 0.f;
    ShowDefuseKeyHint();
}

// Run after a change of either the input kind or the bomb's vicinity, since the hint depends on
// both. An empty key label, or no bindings at all, hides it.
void GameUI::ShowDefuseKeyHint() {
    engine::GameObject* hint = defuseKeyHint.get();
    if (!hint) return;
    std::string key;
    if (auto bindings = InputBindings::Load()) key = bindings->KeyLabel(Action::Defuse, controlsKind_);
    const bool show = atBomb_ && !key.empty();
    if (engine::Text* label = hint->componentInChildren<engine::Text>(true); label && show)
        label->text = "HOLD " + key + " TO DEFUSE";
    // The text is set before the hint is activated, so it never appears naming the previous
    // device's key.
    hint->setActive(show);
}

// Acts on the HUD's own object, so everything beneath it goes with it.
void GameUI::EnableUI(bool enable) { gameObject().setActive(enable); }

void GameUI::PauseBtn_OnClick() {
    // The briefing, the result screens and a pause already on own the time scale: a press then
    // would freeze (or un-freeze) the game under them.
    if (!MissionCanPause(world())) return;
    // Without its pause screen a stopped clock could not be started again: no pause then.
    if (PauseScreen* screen = pauseScreenHandler.get()) screen->Pause(true);
    else engine::Log::warning("GameUI: the pause button has no pause screen (pauseScreenPrefab)");
}

// The panel and hidden parts are switched before the event is raised, so listeners find the HUD
// already in its defusing state.
void GameUI::DefuseBtn_OnPointerDown() {
    ShowDefuseInfo(true);
    ShowObjectsToHideWhileDefusing(false);
    engine::Log::info("GameUI: defuse button held, defusal asked to start");
    BombDefuseStarted.raise();
}

// The mirror of the press, except that the hidden parts return only after the stop event has been
// raised.
void GameUI::DefuseBtn_OnPointerUp() {
    ShowDefuseInfo(false);
    engine::Log::info("GameUI: defuse button let go, defusal asked to stop");
    BombDefuseStopped.raise();
    ShowObjectsToHideWhileDefusing(true);
}

void GameUI::SetHudScale(float scale) {
    engine::Canvas* canvas = component<engine::Canvas>();
    // Written as a negated comparison so that NaN is rejected along with zero and negative scales,
    // which could not be divided by meaningfully.
    if (!canvas || !(scale > 0)) return;
    // A smaller reference makes the HUD larger: 1920 x 1080 at scale 2 becomes 960 x 540. Dividing
    // the authored size, not the current one, keeps repeated calls from compounding.
    canvas->referenceResolution = authoredReference_ / scale;
}

void GameUI::OnPlayerEnteredBombVicinity() { ShowDefuseBtn(true); }
void GameUI::OnPlayerLeftBombVicinity() { ShowDefuseBtn(false); }

// Must read the resolution before the first SetHudScale, which overwrites it on the canvas.
void GameUI::onCreate() {
    if (engine::Canvas* canvas = component<engine::Canvas>()) authoredReference_ = canvas->referenceResolution;
}

// Besides subscribing, applies the current input kind at once, because a switch made while the HUD
// was disabled was not heard.
void GameUI::onEnable() {
    Bomb::PlayerEnteredVicinity.subscribe(this, &GameUI::OnPlayerEnteredBombVicinity);
    Bomb::PlayerLeftVicinity.subscribe(this, &GameUI::OnPlayerLeftBombVicinity);
    // Before the UI hears the frame's pointers: a first touch lands on the controls it brings.
    if (engine::Input* input = world().findSystem<engine::Input>()) {
        input->activeInputSwitched.subscribe(this, &GameUI::OnActiveInputSwitched);
        ShowControlsFor(input->activeInput());
    }
}

// Undoes each subscription of onEnable, so a disabled HUD is not called and enabling it again does
// not subscribe twice.
void GameUI::onDisable() {
    Bomb::PlayerEnteredVicinity.unsubscribe(this, &GameUI::OnPlayerEnteredBombVicinity);
    Bomb::PlayerLeftVicinity.unsubscribe(this, &GameUI::OnPlayerLeftBombVicinity);
    if (engine::Input* input = world().findSystem<engine::Input>())
        input->activeInputSwitched.unsubscribe(this, &GameUI::OnActiveInputSwitched);
}

// The order matters: opacities are recorded before the input state is applied, and the defuse
// button's key binding needs the button's path in the world.
void GameUI::onStart() {
    if (pauseScreenPrefab) {
        engine::GameObject& screen = engine::instantiate(*pauseScreenPrefab);
        pauseScreen = &screen;
        pauseScreenHandler = screen.component<PauseScreen>();
        if (PauseScreen* handler = pauseScreenHandler.get()) handler->SetVisibility(false);
        else engine::Log::warning("GameUI: pauseScreenPrefab has no PauseScreen on its root");
    }
    // Records each graphic's opacity while it is still as authored. Before this the list is empty,
    // so an earlier ShowControlsFor left these graphics alone; once they are zeroed the original
    // values could not be read back.
    if (engine::GameObject* btn = defuseBtn.get())
        for (engine::Graphic* g : btn->componentsInChildren<engine::Graphic>(true)) defuseBtnShades_.push_back({g, g->color.a});
    ShowDefuseBtn(false);
    ShowDefuseInfo(false);
    OnActiveInputSwitched();  // the defuse button's shades are known now
    if (const Prefs* prefs = Prefs::Instance()) SetHudScale(prefs->HudScale());  // the player's HUD size
    // Desktops: the defuse key holds the defuse button as a finger would.
    if (engine::GameObject* btn = defuseBtn.get())
        if (auto keys = InputBindings::Load())
            for (const std::string& key : keys->Keys(Action::Defuse)) engine::bindKeyToElement(key, engine::World::pathOf(*btn));
}

// Asks for the active kind rather than being told it, which lets onStart call it as a plain
// refresh.
void GameUI::OnActiveInputSwitched() {
    if (const engine::Input* input = world().findSystem<engine::Input>()) ShowControlsFor(input->activeInput());
}

void registerGameUITypes() {
    using G = GameUI;
    // Fields, states and methods are registered under string names, so renaming a member here must
    // keep the string that data refers to.
    engine::TypeRegistry::instance()
        .add<GameUI>("GameUI")
        .field("pauseScreenPrefab", &G::pauseScreenPrefab)
        .field("playerHPTxt", &G::playerHPTxt)
        .field("playerHPImg", &G::playerHPImg)
        .field("ammoTxt", &G::ammoTxt)
        .field("bombTimerTxt", &G::bombTimerTxt)
        .field("bombTimerImg", &G::bombTimerImg)
        .field("bombHeightInfoTxt", &G::bombHeightInfoTxt)
        .field("defuseBtn", &G::defuseBtn)
        .field("defuseInfo", &G::defuseInfo)
        .field("defuseProgressImg", &G::defuseProgressImg)
        .field("objectsToHideWhileDefusing", &G::objectsToHideWhileDefusing)
        .field("touchControls", &G::touchControls)
        .field("defuseKeyHint", &G::defuseKeyHint)
        .state("pauseScreen", &G::pauseScreen)
        .state("pauseScreenHandler", &G::pauseScreenHandler)
        .method("UpdatePlayerHP", &G::UpdatePlayerHP)
        .method("UpdateAmmo", &G::UpdateAmmo)
        .method("UpdateBombTimer", &G::UpdateBombTimer)
        .method("SetAmmoTxt", &G::SetAmmoTxt)
        .method("SetAmmoColor", &G::SetAmmoColor)
        .method("SetHPColor", &G::SetHPColor)
        .method("SetBombHeightInfoTxt", &G::SetBombHeightInfoTxt)
        .method("SetBombDefuseProgress", &G::SetBombDefuseProgress)
        .method("ShowDefuseBtn", &G::ShowDefuseBtn)
        .method("ShowDefuseInfo", &G::ShowDefuseInfo)
        .method("ShowObjectsToHideWhileDefusing", &G::ShowObjectsToHideWhileDefusing)
        .method("EnableUI", &G::EnableUI)
        .method("PauseBtn_OnClick", &G::PauseBtn_OnClick)
        .method("DefuseBtn_OnPointerDown", &G::DefuseBtn_OnPointerDown)
        .method("DefuseBtn_OnPointerUp", &G::DefuseBtn_OnPointerUp)
        .method("SetHudScale", &G::SetHudScale);
}

}  // namespace game
