/*
 * Turns named settings into typed reads and writes on the engine's preference store, with booleans
 * passing through one pair of int helpers. Fallback values are given at the call, some of them
 * constants and some fields of this object, so a missing key still yields a usable answer.
 * Creation first settles which object is the registered one, and only that object counts the
 * launch. The registration function at the end exposes the same getters and setters to the type
 * registry by name.
 */
#include "game/app/prefs.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/platform/prefs_store.h"
#include "game/app/singleton.h"

namespace game {

// Starts empty and is filled by claimInstance() in onCreate(), so code running earlier finds no
// instance.
engine::Handle<Prefs> Prefs::instance;

engine::PrefsStore& Prefs::store() { return engine::PrefsStore::instance(); }

// The default is turned into 1 or 0 first so that it passes through the same comparison as a
// stored value. A stored 2 therefore reads false, whatever the default is.
bool Prefs::readBool(std::string_view key, bool def) { return store().getInt(key, def ? 1 : 0) == 1; }
void Prefs::writeBool(std::string_view key, bool value) { store().setInt(key, value ? 1 : 0); }

int Prefs::CurrentLevel() const { return store().getInt(k_currentLevel, 1); }
void Prefs::SetCurrentLevel(int level) { store().setInt(k_currentLevel, level); }

int Prefs::CurrentCash() const { return store().getInt(k_cash, 0); }
void Prefs::SetCurrentCash(int cash) { store().setInt(k_cash, cash); }

// The fallback is a field of this object and not a constant, so changing it alters what players
// without a stored choice get. AimSensitivity() works the same way.
std::string Prefs::SelectedWeapon() const { return store().getString(k_selectedWeapon, defaultWeapon); }
void Prefs::SetSelectedWeapon(const std::string& weaponName) { store().setString(k_selectedWeapon, weaponName); }

float Prefs::AimSensitivity() const { return store().getFloat(k_aimSensitivity, defaultSensi); }
void Prefs::SetAimSensitivity(float sensitivity) { store().setFloat(k_aimSensitivity, sensitivity); }

bool Prefs::IsSoundOn() const { return readBool(k_soundState, true); }
void Prefs::SetIsSoundOn(bool on) { writeBool(k_soundState, on); }

bool Prefs::IsMusicOn() const { return readBool(k_musicState, true); }
void Prefs::SetIsMusicOn(bool on) { writeBool(k_musicState, on); }

bool Prefs::IsStartPopupShown() const { return readBool(k_startPopupShown, false); }
void Prefs::SetIsStartPopupShown(bool shown) { writeBool(k_startPopupShown, shown); }

// Once onCreate() has run on the registered instance this includes the current run: with no stored
// key the first launch reads 1.
int Prefs::LaunchCounter() const { return store().getInt(k_launchCounter, 0); }
void Prefs::SetLaunchCounter(int count) { store().setInt(k_launchCounter, count); }

// With no stored value, a hip sensitivity of 0.15 and a ratio of 0.5 give 0.075. A zero, negative,
// infinite or NaN ratio leaves 0.15 unchanged.
float Prefs::ZoomAimSensitivity(float zoomFovRatio) const {
    if (HasZoomAimSensitivity()) return store().getFloat(k_zoomAimSensitivity);
    return AimSensitivity() * (std::isfinite(zoomFovRatio) && zoomFovRatio > 0 ? zoomFovRatio : 1.f);
}
// The kind is looked at only after kindOf() reports the key, because the local is uninitialised
// until then. An entry of another kind, such as an int, counts as not set, so the zoom value goes
// on following the hip one.
bool Prefs::HasZoomAimSensitivity() const {
    engine::PrefsStore::Kind kind;
    return store().kindOf(k_zoomAimSensitivity, kind) && kind == engine::PrefsStore::Kind::Float;
}
void Prefs::SetZoomAimSensitivity(float sensitivity) { store().setFloat(k_zoomAimSensitivity, sensitivity); }

float Prefs::HudScale() const {
    return std::clamp(store().getFloat(k_hudScale, 1.f), kMinHudScale, kMaxHudScale);
}
// Stores the factor as given, since the limits are applied on reading: after setting 2 the store
// holds 2 and HudScale() returns 1.5.
void Prefs::SetHudScale(float scale) { store().setFloat(k_hudScale, scale); }

bool Prefs::IsMouseSmoothingOn() const { return readBool(k_mouseSmoothing, false); }
void Prefs::SetIsMouseSmoothingOn(bool on) { writeBool(k_mouseSmoothing, on); }

bool Prefs::IsFrameTimeShown() const { return readBool(k_showFrameTime, false); }
void Prefs::SetIsFrameTimeShown(bool shown) { writeBool(k_showFrameTime, shown); }

// The one place where the per-weapon key is built. Reads and writes both go through it, so they
// cannot drift apart.
std::string Prefs::HasWeaponKey(const std::string& weaponName) { return std::string(k_hasWeapon) + weaponName; }

// The default is worked out on each call. Changing defaultWeapon thus changes the answer for
// weapons that have no stored entry, and leaves those with one alone.
bool Prefs::HasWeapon(const std::string& weaponName) const {
    return readBool(HasWeaponKey(weaponName), weaponName == defaultWeapon);
}

void Prefs::SetHasWeaponStatus(const std::string& weaponName, bool status) { writeBool(HasWeaponKey(weaponName), status); }

bool Prefs::HasAllWeapons(const std::vector<std::string>& weaponNames) const {
    for (const std::string& name : weaponNames)
        if (!HasWeapon(name)) return false;
    return true;
}

// The claim has to come before the count: a duplicate returns at once, so reloading the first
// scene does not add a launch.
void Prefs::onCreate() {
    // A reloaded first scene brings its own copy: the registered one stays, the copy goes.
    if (!claimInstance(*this, instance)) return;
    // Counts up to the largest int and stays there (a stored maximum must not wrap).
    SetLaunchCounter(engine::math::saturatingAdd(LaunchCounter(), 1));
}

// A friend of Prefs because it takes the addresses of private members. LaunchCounter is registered
// without a setter, unlike the other stored values, so the registry offers no way to change the
// count.
void registerPrefsTypes() {
    engine::TypeRegistry::instance()
        .add<Prefs>("Prefs")
        .property("instance", &Prefs::RegisteredInstance, nullptr)
        .field("defaultSensi", &Prefs::defaultSensi)
        .field("defaultWeapon", &Prefs::defaultWeapon)
        .property("k_currentLevel", &Prefs::KeyString<Prefs::k_currentLevel>, nullptr)
        .property("k_hasWeapon", &Prefs::KeyString<Prefs::k_hasWeapon>, nullptr)
        .property("k_selectedWeapon", &Prefs::KeyString<Prefs::k_selectedWeapon>, nullptr)
        .property("k_cash", &Prefs::KeyString<Prefs::k_cash>, nullptr)
        .property("k_soundState", &Prefs::KeyString<Prefs::k_soundState>, nullptr)
        .property("k_musicState", &Prefs::KeyString<Prefs::k_musicState>, nullptr)
        .property("k_startPopupShown", &Prefs::KeyString<Prefs::k_startPopupShown>, nullptr)
        .property("k_aimSensitivity", &Prefs::KeyString<Prefs::k_aimSensitivity>, nullptr)
        .property("k_launchCounter", &Prefs::KeyString<Prefs::k_launchCounter>, nullptr)
        .property("k_zoomAimSensitivity", &Prefs::KeyString<Prefs::k_zoomAimSensitivity>, nullptr)
        .property("k_hudScale", &Prefs::KeyString<Prefs::k_hudScale>, nullptr)
        .property("k_mouseSmoothing", &Prefs::KeyString<Prefs::k_mouseSmoothing>, nullptr)
        .property("k_showFrameTime", &Prefs::KeyString<Prefs::k_showFrameTime>, nullptr)
        .state("CurrentLevel", &Prefs::CurrentLevel, &Prefs::SetCurrentLevel)
        .state("CurrentCash", &Prefs::CurrentCash, &Prefs::SetCurrentCash)
        .state("SelectedWeapon", &Prefs::SelectedWeapon, &Prefs::SetSelectedWeapon)
        .state("AimSensitivity", &Prefs::AimSensitivity, &Prefs::SetAimSensitivity)
        .state("IsSoundOn", &Prefs::IsSoundOn, &Prefs::SetIsSoundOn)
        .state("IsMusicOn", &Prefs::IsMusicOn, &Prefs::SetIsMusicOn)
        .state("IsStartPopupShown", &Prefs::IsStartPopupShown, &Prefs::SetIsStartPopupShown)
        .property("LaunchCounter", &Prefs::LaunchCounter, nullptr)
        .method("ZoomAimSensitivity", &Prefs::ZoomAimSensitivity)
        .property("HasZoomAimSensitivity", &Prefs::HasZoomAimSensitivity, nullptr)
        .method("SetZoomAimSensitivity", &Prefs::SetZoomAimSensitivity)
        .state("HudScale", &Prefs::HudScale, &Prefs::SetHudScale)
        .state("IsMouseSmoothingOn", &Prefs::IsMouseSmoothingOn, &Prefs::SetIsMouseSmoothingOn)
        .state("IsFrameTimeShown", &Prefs::IsFrameTimeShown, &Prefs::SetIsFrameTimeShown)
        .method("HasWeapon", &Prefs::HasWeapon)
        .method("SetHasWeaponStatus", &Prefs::SetHasWeaponStatus)
        .method("HasAllWeapons", &Prefs::HasAllWeapons);
}

}  // namespace game
