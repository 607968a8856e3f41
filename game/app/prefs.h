#pragma once
// Prefs: the game's persistent state (mission, cash, weapons owned and selected, sound and music
// switches, aim sensitivity, the one-time start popup, the launch counter; the aim sensitivity
// through the sights, the HUD's size, mouse smoothing and the frame-time counter) as typed
// values over the engine's preference store.
//
// Every value is read from or written to its key at the moment it is used; nothing is cached.
// The keys and value kinds below are the stored format: another build of the game reads the same
// file, so they never change. Booleans are stored as the ints 1 and 0 and read true only for 1.
//
// One instance lives for the whole run: the first Prefs created registers itself as Instance(),
// keeps its object across scene changes and counts the launch. Any later Prefs (a reloaded first
// scene) destroys its own object and touches nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class PrefsStore;
}

namespace game {

class Prefs : public engine::Component {
public:
    // The registered instance; null before the first one exists or once it has been destroyed.
    static Prefs* Instance() { return instance.get(); }

    float defaultSensi = 0.15f;   // aim sensitivity (degrees a pixel) while none is stored
    std::string defaultWeapon;    // weapon owned from the start and selected while none is stored

    // Keys in the preference store (letter case included).
    static constexpr std::string_view k_currentLevel = "CurrentLevel";
    static constexpr std::string_view k_hasWeapon = "HasWeaponNumber";  // + weapon name
    static constexpr std::string_view k_selectedWeapon = "SelectedWeapon";
    static constexpr std::string_view k_cash = "Cash";
    static constexpr std::string_view k_soundState = "SoundState";
    static constexpr std::string_view k_musicState = "MusicState";
    static constexpr std::string_view k_startPopupShown = "StartPopupShown";
    static constexpr std::string_view k_aimSensitivity = "AimSensitivity";
    static constexpr std::string_view k_launchCounter = "LaunchCounter";
    static constexpr std::string_view k_zoomAimSensitivity = "ZoomAimSensitivity";  // float, absent: follows
    static constexpr std::string_view k_hudScale = "HudScale";                      // float, absent: 1
    static constexpr std::string_view k_mouseSmoothing = "MouseSmoothing";          // int, absent: 0
    static constexpr std::string_view k_showFrameTime = "ShowFrameTime";            // int, absent: 0
    // Keys owned by other screens, listed so the whole stored state is named in one place.
    static constexpr std::string_view k_gdpr = "Gdpr";                                    // int, 0
    static constexpr std::string_view k_isStoreListingVisited = "IsStoreListingVisited";  // int, 0

    int CurrentLevel() const;             // default 1; missions count from 1
    void SetCurrentLevel(int level);
    int CurrentCash() const;              // default 0
    void SetCurrentCash(int cash);
    std::string SelectedWeapon() const;   // default defaultWeapon
    void SetSelectedWeapon(const std::string& weaponName);
    float AimSensitivity() const;         // default defaultSensi
    void SetAimSensitivity(float sensitivity);
    bool IsSoundOn() const;               // default on
    void SetIsSoundOn(bool on);
    bool IsMusicOn() const;               // default on
    void SetIsMusicOn(bool on);
    bool IsStartPopupShown() const;       // default false
    void SetIsStartPopupShown(bool shown);
    int LaunchCounter() const;            // default 0; written only by Prefs itself

    // Aim sensitivity while zoomed through the sights (the look control uses it in place of
    // AimSensitivity while aiming). Until the player sets one it follows AimSensitivity()
    // scaled by zoomFovRatio, the weapon's zoomFOV over the camera's field of view off the
    // sights, so a preference file from before this setting keeps its feel: the sights turn as
    // far across the screen per finger movement as the hip view does. A ratio that is not a
    // positive number (a field of view not known yet) counts as 1. Once set, the stored value
    // holds for every weapon.
    float ZoomAimSensitivity(float zoomFovRatio) const;
    bool HasZoomAimSensitivity() const;   // the player has set one
    void SetZoomAimSensitivity(float sensitivity);
    // Size of the mission HUD as a factor of its authored size (the HUD scales its controls by
    // it), kMinHudScale..kMaxHudScale, default 1; the settings panel shows it in percent. A
    // stored value out of the range reads clamped.
    static constexpr float kMinHudScale = 0.75f;
    static constexpr float kMaxHudScale = 1.5f;
    float HudScale() const;
    void SetHudScale(float scale);
    // The mouse turns the view in the frame its motion arrives; this eases it as a finger's drag
    // is eased. Off by default.
    bool IsMouseSmoothingOn() const;
    void SetIsMouseSmoothingOn(bool on);
    // The frame-time counter in the corner of the screen. Off by default.
    bool IsFrameTimeShown() const;
    void SetIsFrameTimeShown(bool shown);

    // Ownership under "HasWeaponNumber" + weaponName (exact, case-sensitive). A weapon never
    // set is owned only if it is defaultWeapon; an explicit 0 for defaultWeapon sticks.
    bool HasWeapon(const std::string& weaponName) const;
    void SetHasWeaponStatus(const std::string& weaponName, bool status);
    // True when every name is owned (an empty list too); stops at the first name not owned.
    bool HasAllWeapons(const std::vector<std::string>& weaponNames) const;

    static std::string HasWeaponKey(const std::string& weaponName);

protected:
    void onCreate() override;

private:
    friend void registerPrefsTypes();
    // Read-only views for the console: the registered instance and the key strings.
    engine::Handle<Prefs> RegisteredInstance() const { return instance; }
    template <const std::string_view& Key> std::string KeyString() const { return std::string(Key); }

    void SetLaunchCounter(int count);
    static engine::PrefsStore& store();
    static bool readBool(std::string_view key, bool def);
    static void writeBool(std::string_view key, bool value);

    static engine::Handle<Prefs> instance;  // weak: reads empty once the object is gone
};

// Registers Prefs with the type registry: the registered instance, its editor-set fields and key
// strings (read-only), its values and operations.
void registerPrefsTypes();

}  // namespace game
