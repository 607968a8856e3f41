/*
 * Sets up a mission, connects its events and starts the routines that run it. onCreate fills the
 * handles that the rest relies on: spawn points and minimap first, then one shared location index,
 * then the player and the bomb placed by it. onEnable subscribes through those handles and
 * onDisable lets go again, while StartUpCo spreads the opening over time and ends by starting the
 * countdown. A missing object is logged or skipped, so later steps test each handle before using
 * it.
 */
#include "game/mission/level_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/platform/minimap.h"
#include "engine/ui/sprite.h"
#include "game/app/loading_screen_manager.h"
#include "game/app/prefs.h"
#include "game/explosives/bomb.h"
#include "game/hud/game_ui.h"
#include "game/mission/difficulty.h"
#include "game/mission/spawn_trigger.h"
#include "game/npc/ai.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/input_control.h"
#include "game/services/audio_manager.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::GameObject;
using engine::Handle;
using engine::Transform;
using engine::Vec3;

namespace {
constexpr engine::Color kRed{1, 0, 0, 1};

// The direct children of the object named `parent`, in child order (a new list each call).
std::vector<Handle<Transform>> childrenOf(engine::World& w, const char* parent) {
    // A missing parent is logged and gives an empty list, which the spawning code then treats as
    // having no spawn point.
    std::vector<Handle<Transform>> out;
    if (GameObject* p = w.find(parent, true))
        for (Transform* c : p->transform().children()) out.emplace_back(c);
    else
        engine::Log::error(std::string("LevelManager: the scene has no '") + parent + "'");
    return out;
}
}  // namespace

// ------------------------------------------------------------------ creation

void LevelManager::onCreate() {
    // Without Prefs the mission still runs, as mission 1.
    Prefs* prefs = Prefs::Instance();
    if (!prefs) engine::Log::warning("LevelManager: no Prefs; playing mission 1 and storing nothing");
    currentLvl = prefs ? prefs->CurrentLevel() : 1;

    // The three lists must be filled before SelectKeyLocations compares their sizes, and the
    // minimap found before the player and the bomb are spawned, since both register with it.
    GetPlayerSpawnPoints();
    GetBombSpawnPoints();
    GetEnemySpawnPoints();
    if (GameObject* ui = world().find("GameUI", true)) gameUI = ui->component<GameUI>();
    if (!gameUI) engine::Log::error("LevelManager: the scene has no 'GameUI' with a GameUI");
    weaponsInfo = WeaponsInfo::Load();
    miniMap = engine::Minimap::find(world());

    // The countdown warning gets an audio source of its own on this object. playOnCreate is turned
    // off so that the clip does not sound as soon as the mission is set up.
    engine::AudioSource& timer = gameObject().addComponent<engine::AudioSource>();
    timer.playOnCreate = false;
    timer.clip = bombSite.bombTimerSound;
    timerAudioSource = &timer;

    // Derived once from the mission number and copied into members, so the values stay fixed for
    // this mission even if the stored mission number changes.
    const Difficulty d = DeriveDifficulty(difficulty, currentLvl);
    totalEnemiesToSpawnPerTrigger = d.totalEnemiesToSpawnPerTrigger;
    spawnPointsPerTrigger = d.spawnPointsPerTrigger;
    enemySpawnDelay = d.enemySpawnDelay;
    timeAfterBombExplodes = d.timeAfterBombExplodes;

    // The index comes first because both spawns read it.
    SelectKeyLocations();
    SpawnPlayer();
    SpawnBomb();
    ResolveWeapons();
}

void LevelManager::GetPlayerSpawnPoints() { playerSpawnPoints = childrenOf(world(), "PlayerSpawnPoints"); }
void LevelManager::GetBombSpawnPoints() { bombSpawnPoints = childrenOf(world(), "BombSpawnPoints"); }
void LevelManager::GetEnemySpawnPoints() { enemySpawnPoints = childrenOf(world(), "EnemySpawnPoints"); }

void LevelManager::SelectKeyLocations() {
    // One index serves both lists, so player point 2 goes with bomb point 2, and a random pick
    // makes sense only when the lists are equally long. With 4 player points and 3 bomb points, or
    // with none at all, the index is 0, and each spawn checks it against its own list.
    const size_t n = playerSpawnPoints.size();
    keyLocationsIdx = (n > 0 && n == bombSpawnPoints.size()) ? engine::Random::range(0, int(n)) : 0;
}

void LevelManager::SpawnPlayer() {
    // Null when the index is outside the list or when the spawn point itself no longer exists;
    // both end in the error below.
    Transform* at = size_t(keyLocationsIdx) < playerSpawnPoints.size() ? playerSpawnPoints[keyLocationsIdx].get() : nullptr;
    // Returning here leaves player, playerInput and playerWalker null, which onEnable, StartUpCo
    // and onTick allow for.
    if (!playerPrefab || !at) {
        engine::Log::error("LevelManager: no player template or player spawn point; no player");
        return;
    }
    GameObject& go = engine::instantiate(*playerPrefab, at->position(), at->rotation());
    // The FPSPlayer may sit on the template's root or on an object below it. The other player
    // components are then looked up from where it was found, not from the root.
    FPSPlayer* p = go.component<FPSPlayer>();
    if (!p) p = go.componentInChildren<FPSPlayer>(true);
    player = p;
    if (p) {
        playerInput = p->component<InputControl>();
        playerWalker = p->component<FPSRigidBodyWalker>();
    }
    // The player's own inventory (the only one in the scene).
    PlayerWeapons* weapons = p ? PlayerWeapons::Of(*p) : nullptr;
    // If the player has no inventory of its own to offer, the first one found in the world is
    // used.
    playerWeaponsComponent = weapons ? weapons : world().findComponent<PlayerWeapons>(true);
    // The minimap follows the object that carries the FPSPlayer, or the spawned root when there is
    // none.
    if (engine::Minimap* map = miniMap.get()) map->setTarget(p ? &p->transform() : &go.transform());
}

void LevelManager::SpawnBomb() {
    Transform* at = size_t(keyLocationsIdx) < bombSpawnPoints.size() ? bombSpawnPoints[keyLocationsIdx].get() : nullptr;
    if (!bombSite.bombPrefab || !at) {
        engine::Log::error("LevelManager: no bomb template or bomb spawn point; no bomb");
        return;
    }
    // The offset is added along the world's vertical axis, whatever the rotation of the spawn
    // point.
    GameObject& go = engine::instantiate(*bombSite.bombPrefab, at->position() + Vec3(0, bombSite.bombSpawnOffsetY, 0), at->rotation());
    // Null if the template has no Bomb on its root; the countdown's end tests for that before
    // exploding it.
    bomb = go.component<Bomb>();
    // Without a minimap there is no marker and miniMapBombItem stays null, so StartUpCo skips the
    // circle around it.
    if (engine::Minimap* map = miniMap.get()) {
        engine::MinimapItemDesc desc;
        desc.position = go.transform().position();  // fixed where the bomb was placed
        desc.size = 30;
        desc.color = kRed;
        desc.icon = bombSite.bombIcon;
        desc.effect = engine::MinimapEffect::Pulse;
        engine::MinimapItem& item = map->createItem(desc);
        item.setOffscreenSize(30);
        miniMapBombItem = &item;
    }
}

// ------------------------------------------------------------------ subscriptions

void LevelManager::onEnable() {
    // This event and the two of GameUI belong to their classes, so they are subscribed without an
    // instance. The player and inventory events need a live object and are skipped when it is
    // missing.
    SpawnTrigger::Triggered.subscribe(this, &LevelManager::OnPlayerEnteredSpawnTrigger);
    if (FPSPlayer* p = player.get()) {
        p->HealthChanged.subscribe(this, &LevelManager::OnPlayerHealthChanged);
        p->PlayerDamaged.subscribe(this, &LevelManager::OnPlayerDamaged);
        p->Died.subscribe(this, &LevelManager::OnPlayerDied);
    }
    SubscribeWeaponEvents();
    if (PlayerWeapons* pw = playerWeaponsComponent.get()) pw->WeaponChanged.subscribe(this, &LevelManager::OnWeaponChanged);
    if (FPSPlayer* p = player.get()) p->HeadshotDelivered.subscribe(this, &LevelManager::OnHeadshotDelivered);
    GameUI::BombDefuseStarted.subscribe(this, &LevelManager::OnBombDefusalStarted);
    GameUI::BombDefuseStopped.subscribe(this, &LevelManager::OnBombDefusalStopped);
    MissionCleared.subscribe(this, &LevelManager::OnMissionCleared);
    MissionFailed.subscribe(this, &LevelManager::OnMissionFailed);
}

void LevelManager::onDisable() {
    // The same as onEnable, except the manager's own two events.
    SpawnTrigger::Triggered.unsubscribe(this, &LevelManager::OnPlayerEnteredSpawnTrigger);
    // The handles are read again because the player or the inventory may be gone by the time the
    // manager is disabled.
    if (FPSPlayer* p = player.get()) {
        p->HealthChanged.unsubscribe(this, &LevelManager::OnPlayerHealthChanged);
        p->PlayerDamaged.unsubscribe(this, &LevelManager::OnPlayerDamaged);
        p->Died.unsubscribe(this, &LevelManager::OnPlayerDied);
    }
    UnsubscribeWeaponEvents();
    if (PlayerWeapons* pw = playerWeaponsComponent.get())
        pw->WeaponChanged.unsubscribe(this, &LevelManager::OnWeaponChanged);
    if (FPSPlayer* p = player.get()) p->HeadshotDelivered.unsubscribe(this, &LevelManager::OnHeadshotDelivered);
    GameUI::BombDefuseStarted.unsubscribe(this, &LevelManager::OnBombDefusalStarted);
    GameUI::BombDefuseStopped.unsubscribe(this, &LevelManager::OnBombDefusalStopped);
}

// ------------------------------------------------------------------ start-up and frame

void LevelManager::onStart() { startRoutine(StartUpCo()); }

// The timeline: loading screen and weapon set-up at once, control and music after 2 s, then the
// weapon choice and the countdown. When the briefing is due, another 0.5 s and the popup come in
// between, so the countdown is started about 2.5 s in instead of 2 s.
engine::Routine LevelManager::StartUpCo() {
    if (LoadingScreenManager* loading = LoadingScreenManager::Instance()) loading->ShowLoadingScreenFor(2);
    InputControl* input = player ? player->InputComponent.get() : nullptr;
    // The player cannot act during the opening wait; input is turned on again right after it.
    if (input) input->setEnabled(false);
    SetAimSensi();
    SetupWeapons();
    co_await engine::waitSeconds(2);
    // The player is looked up afresh rather than through the pointer from before the wait, since
    // it may have been destroyed in those 2 s.
    if (InputControl* in = player ? player->InputComponent.get() : nullptr) in->setEnabled(true);
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(inGameBGMusicVolume);
    Prefs* prefs = Prefs::Instance();
    // Without Prefs there is no record of the briefing having been seen, and it is left out.
    if (prefs && !prefs->IsStartPopupShown()) {
        // Marked as shown in the frame the briefing comes up, before it is answered.
        co_await engine::waitSeconds(0.5f);
        ShowStartingMsg();
        // Prefs is asked for again because half a second has passed since the last lookup.
        if (Prefs* p = Prefs::Instance()) p->SetIsStartPopupShown(true);
    }
    SelectWeapon();
    // The callback runs when the countdown is over: the bomb explodes first, then the mission
    // fails. A missing bomb skips only the explosion, so the mission still ends. The routine's
    // handle is kept so that BombTimerRunning can report on it.
    bombTimerCo = startRoutine(BombTimerCo([this] {
        if (Bomb* b = bomb.get()) b->Explode();
        ConcludeMission(false, LevelConclusion::BOMB_EXPLODED);
    }));
    if (engine::MinimapItem* item = miniMapBombItem.get()) item->setCircleArea(8, kRed);
    // The height hint is checked every half second, and its routine is not started at all for
    // missions where height does not matter.
    if (bombSite.bombHeightMatters) startRoutine(CheckBombHeightCo(0.5f));
}

void LevelManager::onTick() {
    // Sprint rule: any direction held sprints; dropping the sprint is the walker's business.
    InputControl* in = playerInput.get();
    // Sets the sprint on every frame with a direction held and never clears it here. Opposite
    // directions held together count as well.
    FPSRigidBodyWalker* walker = playerWalker.get();
    if (in && walker && (in->backHold || in->forwardHold || in->rightHold || in->leftHold)) walker->sprintActive = true;
}

// ------------------------------------------------------------------ console views

std::string LevelManager::PrimaryWeaponName() const { return primaryWeapon ? primaryWeapon->weaponName : ""; }
// An unresolved weapon reads as an empty name, so the console can ask at any time, also in a
// mission without a secondary.
std::string LevelManager::SecondaryWeaponName() const { return secondaryWeapon ? secondaryWeapon->weaponName : ""; }
bool LevelManager::BombTimerRunning() const { return isRoutineRunning(bombTimerCo); }
// The handle outlives the defusal it was made for, so having one does not mean that a defusal is
// going on; the routine itself has to be asked.
bool LevelManager::BombDefusing() const { return isRoutineRunning(bombDefuseCo); }

void registerLevelManagerTypes() {
    using L = LevelManager;
    // The quoted names are what data files and the console use, so renaming a member must leave
    // its string alone. The entries with a nullptr are views computed by a member function, some
    // of them private, which is why this function is a friend of the class.
    engine::TypeRegistry::instance()
        .add<LevelManager>("LevelManager")
        .field("playerPrefab", &L::playerPrefab)
        .field("enemyPrefab", &L::enemyPrefab)
        .field("miniMapEnemyIcon", &L::miniMapEnemyIcon)
        .group("difficulty", &L::difficulty)
        .group("bombSite", &L::bombSite)
        .group("defusal", &L::defusal)
        .group("rewards", &L::rewards)
        .group("screens", &L::screens)
        .field("inGameBGMusicVolume", &L::inGameBGMusicVolume)
        .state("player", &L::player)
        .state("playerInput", &L::playerInput)
        .state("playerWalker", &L::playerWalker)
        .state("playerWeaponsComponent", &L::playerWeaponsComponent)
        .state("weaponsInfo", &L::weaponsInfo)
        .state("gameUI", &L::gameUI)
        .state("miniMap", &L::miniMap)
        .state("playerSpawnPoints", &L::playerSpawnPoints)
        .state("bombSpawnPoints", &L::bombSpawnPoints)
        .state("enemySpawnPoints", &L::enemySpawnPoints)
        .state("primaryWeapon", &L::PrimaryWeaponName, nullptr)
        .state("secondaryWeapon", &L::SecondaryWeaponName, nullptr)
        .state("primaryWB", &L::primaryWB)
        .state("secondaryWB", &L::secondaryWB)
        .state("currentLvl", &L::currentLvl)
        .state("totalEnemiesToSpawnPerTrigger", &L::totalEnemiesToSpawnPerTrigger)
        .state("spawnPointsPerTrigger", &L::spawnPointsPerTrigger)
        .state("enemySpawnDelay", &L::enemySpawnDelay)
        .state("timeAfterBombExplodes", &L::timeAfterBombExplodes)
        .state("keyLocationsIdx", &L::keyLocationsIdx)
        .state("bomb", &L::bomb)
        .state("bombTimerCo", &L::BombTimerRunning, nullptr)
        .state("bombDefuseCo", &L::BombDefusing, nullptr)
        .state("missionConcluded", &L::missionConcluded)
        .state("killCash", &L::killCash)
        .state("headshotCash", &L::headshotCash)
        .state("miniMapBombItem", &L::miniMapBombItem)
        .state("timerAudioSource", &L::timerAudioSource)
        .state("rewardKillCash", &L::rewardKillCash)
        .state("rewardHeadshotCash", &L::rewardHeadshotCash)
        .state("triggersEntered", &L::triggersEntered)
        .state("miniMapEnemies", &L::EnemyMarkerCount, nullptr)
        .method("ConcludeMission", &L::ConcludeMission);
}

}  // namespace game
