#pragma once
// LevelManager: runs one mission of the mission scene, from its set-up to its result screen.
//
// At creation it reads the mission number, derives the difficulty (difficulty.h), picks one
// player and bomb spawn point pair at random (index 0 when the two lists differ in length),
// spawns the player and the bomb with its minimap marker, and finds the HUD, the minimap and
// the catalogue's two weapons. Enabled, it listens to the spawn triggers, the player, every
// weapon of the inventory, the HUD's defuse button and its own two events. On its first frame
// the start-up routine shows the loading screen, arms the weapons, waits 2 s, shows the
// briefing popup once per installation, switches to the selected weapon and starts the
// countdown and the bomb height hint. Every frame, holding any direction sprints.
//
// A mission ends once (ConcludeMission): the bomb defused clears it; the player's death, the
// bomb's explosion or a weapon out of ammunition fail it. A cleared mission stores the next
// mission number and the cash earned, frozen at the conclusion, and shows the clear screen 1 s
// later; a failed one shows the fail screen with its reason. Both stop the game clock first.
//
// Choices made for the sake of the game:
//   - one defusal runs at a time; none starts for a dead player or after the conclusion;
//   - ending a defusal releases the crouch through the walker (which stands up when there is
//     head room), never by writing the walker's state;
//   - a zero cash per kill or per headshot counts 0 kills or headshots on the clear screen;
//   - a selected weapon missing from the catalogue falls back to Prefs' default weapon, then to
//     the catalogue's first weapon (logged once); a catalogue without a secondary arms only the
//     primary;
//   - a shot refills the reserve to the larger of itself and the weapon's maxAmmo, and running
//     dry shows a reason on the fail screen.
// The enemy waves are in level_manager_waves.cpp, the countdown, defusal and height hint in
// level_manager_bomb.cpp, the conclusion and the screens in level_manager_end.cpp, the weapon
// wiring in level_manager_weapons.cpp.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/id.h"
#include "game/mission/difficulty.h"
#include "game/shop/weapons_info.h"

namespace engine {
class AudioSource;
class Minimap;
class MinimapItem;
class Sprite;
class Template;
class Transform;
enum class InputKind;
}  // namespace engine

namespace game {

class AI;
class Bomb;
class FPSPlayer;
class FPSRigidBodyWalker;
class GameUI;
class InputControl;
class PlayerWeapons;
class SpawnTrigger;
class WeaponBehavior;

class LevelManager : public engine::Component {
public:
    enum class LevelConclusion { OUT_OF_AMMO = 0, PLAYER_DIED = 1, ALL_ENEMIES_KILLED = 2, BOMB_EXPLODED = 3,
                                 BOMB_DEFUSED = 4 };

    // --- designer-set values, in groups (each member a field of its own name in data files) ---
    // The bomb: where and how it is placed, its countdown warning and the height hint.
    struct BombSite {
        std::shared_ptr<engine::Template> bombPrefab;
        float bombSpawnOffsetY = 0;                     // metres above the bomb spawn point
        std::shared_ptr<engine::Sprite> bombIcon;       // the bomb on the player's level
        std::shared_ptr<engine::Sprite> bombAboveIcon;
        std::shared_ptr<engine::Sprite> bombBelowIcon;
        std::shared_ptr<engine::AudioClip> bombTimerSound;  // the warning near the end
        float playBombTimerSoundAt = 0;                 // seconds left when the warning starts
        float bombHeightToConsiderAbove = 0;            // metres of height that make another level
        bool bombHeightMatters = false;                 // run the height hint
        template <class V>
        static void fields(V&& v) {
            v("bombPrefab", &BombSite::bombPrefab);
            v("bombTimerSound", &BombSite::bombTimerSound);
            v("bombIcon", &BombSite::bombIcon);
            v("bombAboveIcon", &BombSite::bombAboveIcon);
            v("bombBelowIcon", &BombSite::bombBelowIcon);
            v("bombSpawnOffsetY", &BombSite::bombSpawnOffsetY);
            v("playBombTimerSoundAt", &BombSite::playBombTimerSoundAt);
            v("bombHeightToConsiderAbove", &BombSite::bombHeightToConsiderAbove);
            v("bombHeightMatters", &BombSite::bombHeightMatters);
        }
    };
    struct Defusal {
        float timeRequiredToDefuseBomb = 0;  // seconds the defuse button is held
        std::shared_ptr<engine::AudioClip> bombDefuseTickSound;
        std::shared_ptr<engine::AudioClip> bombDefuseSuccessSound;
        float bombDefuseTickSoundInterval = 0;  // seconds between ticks
        template <class V>
        static void fields(V&& v) {
            v("timeRequiredToDefuseBomb", &Defusal::timeRequiredToDefuseBomb);
            v("bombDefuseTickSound", &Defusal::bombDefuseTickSound);
            v("bombDefuseSuccessSound", &Defusal::bombDefuseSuccessSound);
            v("bombDefuseTickSoundInterval", &Defusal::bombDefuseTickSoundInterval);
        }
    };
    // Cash for a cleared mission.
    struct Rewards {
        int cashPerKill = 0;
        int cashPerHeadshot = 0;
        template <class V>
        static void fields(V&& v) {
            v("cashPerKill", &Rewards::cashPerKill);
            v("cashPerHeadshot", &Rewards::cashPerHeadshot);
        }
    };
    // The result screens and the briefing popup.
    struct Screens {
        std::shared_ptr<engine::Template> levelClearScreenPrefab;
        std::shared_ptr<engine::Template> levelFailScreenPrefab;
        std::shared_ptr<engine::Template> popupPrefab;
        std::string startingInfoHeading;  // the briefing popup's heading and message
        std::string startingInfoMsg;          // for touch: names the on-screen buttons
        std::string startingInfoMsgKeys;      // for the mouse and keys (empty: the touch one)
        std::string startingInfoMsgPad;       // for a pad (empty: the touch one)
        // The message for the input in use.
        const std::string& StartingInfoMsgFor(engine::InputKind kind) const;
        template <class V>
        static void fields(V&& v) {
            v("levelClearScreenPrefab", &Screens::levelClearScreenPrefab);
            v("levelFailScreenPrefab", &Screens::levelFailScreenPrefab);
            v("popupPrefab", &Screens::popupPrefab);
            v("startingInfoHeading", &Screens::startingInfoHeading);
            v("startingInfoMsg", &Screens::startingInfoMsg);
            v("startingInfoMsgKeys", &Screens::startingInfoMsgKeys);
            v("startingInfoMsgPad", &Screens::startingInfoMsgPad);
        }
    };
    std::shared_ptr<engine::Template> playerPrefab;
    std::shared_ptr<engine::Template> enemyPrefab;
    std::shared_ptr<engine::Sprite> miniMapEnemyIcon;
    DifficultySettings difficulty;  // enemies per wave, spawn points, spawn delay, countdown
    BombSite bombSite;
    Defusal defusal;
    Rewards rewards;
    Screens screens;
    float inGameBGMusicVolume = 0.2f;

    // --- events (the sender is the outcome) ---
    engine::Event<LevelConclusion> MissionCleared;
    engine::Event<LevelConclusion> MissionFailed;

    // --- run-time state ---
    engine::Handle<FPSPlayer> player;
    engine::Handle<InputControl> playerInput;
    engine::Handle<FPSRigidBodyWalker> playerWalker;
    engine::Handle<PlayerWeapons> playerWeaponsComponent;
    std::shared_ptr<WeaponsInfo> weaponsInfo;
    engine::Handle<GameUI> gameUI;
    engine::Handle<engine::Minimap> miniMap;
    std::vector<engine::Handle<engine::Transform>> playerSpawnPoints;
    std::vector<engine::Handle<engine::Transform>> bombSpawnPoints;
    std::vector<engine::Handle<engine::Transform>> enemySpawnPoints;
    WeaponRef primaryWeapon;
    WeaponRef secondaryWeapon;
    engine::Handle<WeaponBehavior> primaryWB;
    engine::Handle<WeaponBehavior> secondaryWB;
    int currentLvl = 0;
    int totalEnemiesToSpawnPerTrigger = 0;
    int spawnPointsPerTrigger = 0;
    float enemySpawnDelay = 0;
    float timeAfterBombExplodes = 0;
    int keyLocationsIdx = 0;
    engine::Handle<Bomb> bomb;
    engine::RoutineHandle bombTimerCo{};
    engine::RoutineHandle bombDefuseCo{};     // the last defusal started; kept for the mission
    bool missionConcluded = false;
    int killCash = 0;
    int headshotCash = 0;
    engine::Handle<engine::MinimapItem> miniMapBombItem;
    struct IdOrder {
        bool operator()(engine::Id a, engine::Id b) const {
            return a.index != b.index ? a.index < b.index : a.generation < b.generation;
        }
    };
    std::map<engine::Id, engine::Handle<engine::MinimapItem>, IdOrder> miniMapEnemies;  // by the enemy's id
    engine::Handle<engine::AudioSource> timerAudioSource;
    // The kill and headshot cash as they stood at the conclusion: what a cleared mission pays.
    int rewardKillCash = 0;
    int rewardHeadshotCash = 0;
    int triggersEntered = 0;  // spawn triggers the player walked into in this mission

    void ConcludeMission(bool clear, LevelConclusion conclusion);
    // The weapon armed as the primary: the selected one; one the catalogue does not know (a
    // renamed weapon, a hand-edited preference) falls back to `fallback` (Prefs' default
    // weapon), then to the catalogue's first weapon that is no side-arm, then to its first.
    static WeaponRef PrimaryFor(const WeaponsInfo& info, const std::string& selected, const std::string& fallback);
    // The weapon object of the player's inventory named `name` (exactly), or null.
    WeaponBehavior* GetWeaponBehavior(const std::string& name) const;
    // The fail screen's text for an outcome, and how long after it the screen comes.
    static std::string FailReason(LevelConclusion conclusion);
    static float FailScreenDelay(LevelConclusion conclusion);
    static constexpr const char* kBombAboveTxt = "Bomb above your level";
    static constexpr const char* kBombBelowTxt = "Bomb below your level";
    static constexpr const char* kBombOnLevelTxt = "Bomb on your level";

protected:
    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onTick() override;
    void onDisable() override;

private:
    friend void registerLevelManagerTypes();
    // Set-up (level_manager.cpp).
    void GetPlayerSpawnPoints();
    void GetBombSpawnPoints();
    void GetEnemySpawnPoints();
    void SelectKeyLocations();
    void SpawnPlayer();
    void SpawnBomb();
    void ResolveWeapons();
    engine::Routine StartUpCo();
    // Waves, enemy markers and cash (level_manager_waves.cpp).
    void OnPlayerEnteredSpawnTrigger(SpawnTrigger* trigger);
    void SpawnEnemies(SpawnTrigger* trigger);
    std::vector<engine::Handle<engine::Transform>> GetNearestSpawnPoints(SpawnTrigger* trigger, int count);
    engine::Routine SpawnEnemiesCo(std::vector<engine::Handle<engine::Transform>> spawnPoints);
    void SpawnEnemy(engine::Transform* spawnPoint);
    void CreateEnemyOnMiniMap(AI* enemy);
    void RemoveEnemyFromMiniMap(AI* enemy);
    void OnNPCDied(AI* sender);
    void OnNPCRemoved(AI* sender);  // the spawn chance took it away: no kill
    void OnHeadshotDelivered(AI* npc);
    int EnemyMarkerCount() const;
    // Countdown, defusal, height hint (level_manager_bomb.cpp).
    engine::Routine BombTimerCo(std::function<void()> explosionCallback);
    engine::Routine BombDefuseCo(std::function<void()> successCallback);
    engine::Routine CheckBombHeightCo(float checkInterval);
    void OnBombDefusalStarted();
    void OnBombDefusalStopped();
    void OnBombDefused();
    void OnPlayerDamaged(FPSPlayer* sender);
    void EndDefusal();
    // Conclusion and screens (level_manager_end.cpp).
    void OnPlayerDied(FPSPlayer* sender);
    void OnAmmoFinished(WeaponBehavior* sender);
    void OnMissionCleared(LevelConclusion conclusion);
    void OnMissionFailed(LevelConclusion conclusion);
    engine::Routine LevelClearScreenCo(float delay);
    engine::Routine LevelFailScreenCo(std::string reason, float delay);
    // The briefing popup, with the game frozen until it is answered.
    void ShowStartingMsg();
    void ShowAd();
    // Player and weapons (level_manager_weapons.cpp).
    void SetAimSensi();
    void SetupWeapons();
    void SelectWeapon();
    void ArmWeapon(WeaponBehavior& wb, const Weapon& w);
    std::vector<WeaponBehavior*> InventoryWeapons() const;
    void SubscribeWeaponEvents();
    void UnsubscribeWeaponEvents();
    void OnFired(WeaponBehavior* sender);
    void OnAmmoChanged(WeaponBehavior* sender);
    void OnBulletsChanged(WeaponBehavior* sender);
    void OnWeaponChanged(int index);
    void OnPlayerHealthChanged(FPSPlayer* sender);
    // Console views of run-time state that has no codec of its own.
    std::string PrimaryWeaponName() const;
    std::string SecondaryWeaponName() const;
    bool BombTimerRunning() const;
    bool BombDefusing() const;
};

void registerLevelManagerTypes();

}  // namespace game
