#pragma once
// A small mission scene for the mission manager's tests: a floor, the spawn point lists, the
// HUD (with its minimap), Prefs on an empty in-memory store, and a LevelManager with quick, readable
// tuning (every field can be changed before build()). The player and bomb are the shipped
// templates, so what is tested is what the town plays.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/hud/game_ui.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/input_control.h"
#include "tests/scenario/game_scene.h"

namespace mission_test {

using nlohmann::json;
using Conclusion = game::LevelManager::LevelConclusion;

struct Mission {
    scenario::GameScene s;
    // LevelManager's authored fields; a test changes what it needs before build().
    json manager = {
        {"type", "LevelManager"},
        {"playerPrefab", "Templates/Player/Player"},
        {"enemyPrefab", "Templates/NPC/Soldier"},
        {"minEnemiesToSpawnPerTrigger", 2}, {"maxEnemiesToSpawnPerTrigger", 6}, {"maxEnemiesPerTriggerAtLevel", 10},
        {"minSpawnPointsPerTrigger", 1}, {"maxSpawnPointsPerTrigger", 3}, {"maxSpawnPointsPerTriggerAtLevel", 8},
        {"maxSpawnDelay", 5.0}, {"minSpawnDelay", 1.5}, {"minSpawnDelayAtLevel", 10},
        {"maxTimeForBombExplosion", 60.0}, {"minTimeForBombExplosion", 30.0}, {"minTimeForBombExplosionAtLevel", 10.0},
        {"bombPrefab", "Templates/Bomb/Bomb"},
        {"timeRequiredToDefuseBomb", 1.0},
        {"bombDefuseTickSound", "Sounds/Mission/DefuseTick"},
        {"bombDefuseSuccessSound", "Sounds/Mission/DefuseSuccess"},
        {"bombTimerSound", "Sounds/Mission/BombTimer"},
        {"bombDefuseTickSoundInterval", 0.25},
        {"bombIcon", "Pictures/Minimap/Bomb"}, {"bombAboveIcon", "Pictures/Minimap/BombAbove"},
        {"bombBelowIcon", "Pictures/Minimap/BombBelow"},
        {"playBombTimerSoundAt", 10.0},
        {"bombHeightToConsiderAbove", 2.0},
        {"bombHeightMatters", true},
        {"cashPerKill", 100}, {"cashPerHeadshot", 50},
        {"levelClearScreenPrefab", "Templates/UI/LevelClearScreen"},
        {"levelFailScreenPrefab", "Templates/UI/LevelFailScreen"},
        {"popupPrefab", "Templates/UI/Popup"},
        {"startingInfoHeading", "BRIEFING"},
        {"startingInfoMsg", "Defuse it."}};
    std::vector<engine::Vec3> playerPoints{{0, 0, 0}};
    std::vector<engine::Vec3> bombPoints{{0, 0, 30}};  // beyond the blast's reach of the player
    std::vector<engine::Vec3> enemyPoints{{40, 0, 40}};
    json extraObjects = json::array();  // more scene objects (spawn triggers, ...)

    Mission() {
        engine::PrefsStore::instance().openInMemory();
        engine::PrefsStore::instance().deleteAll();
        engine::Ads::setInstance(nullptr);
    }
    ~Mission() { engine::Ads::setInstance(nullptr); }

    engine::PrefsStore& prefs() { return engine::PrefsStore::instance(); }

    // Makes the scene; the manager's creation (spawning) runs inside.
    void build() {
        json points = json::array(), bombs = json::array(), enemies = json::array();
        for (size_t i = 0; i < enemyPoints.size(); ++i)
            enemies.push_back({{"name", "E" + std::to_string(i)}, {"position", vec(enemyPoints[i])}});
        for (size_t i = 0; i < playerPoints.size(); ++i)
            points.push_back({{"name", "P" + std::to_string(i)}, {"position", vec(playerPoints[i])}});
        for (size_t i = 0; i < bombPoints.size(); ++i)
            bombs.push_back({{"name", "B" + std::to_string(i)}, {"position", vec(bombPoints[i])}});
        json scene = {{"objects", json::array({
            {{"name", "Prefs"}, {"components", {{{"type", "Prefs"}, {"defaultWeapon", "SMG"}}}}},
            {{"name", "Floor"}, {"position", {0, -0.5, 0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
            {{"name", "PlayerSpawnPoints"}, {"children", points}},
            {{"name", "BombSpawnPoints"}, {"children", bombs}},
            {{"name", "EnemySpawnPoints"}, {"children", enemies}},
            {{"name", "GameUI"}, {"template", "Templates/UI/GameUI"}},
            {{"name", "Level Manager"}, {"components", {manager}}}})}};
        for (const json& o : extraObjects) scene["objects"].push_back(o);
        engine::LoadResult r = s.h.loadJson(scene.dump(), "mission-test.json");
        if (!r.ok) throw std::runtime_error(r.message());
        lm = s.h.world().findComponent<game::LevelManager>();
        ui = s.h.world().findComponent<game::GameUI>(true);
        player = lm ? lm->player.get() : nullptr;
    }
    // Builds and plays through the start-up (the briefing already seen), up to the countdown.
    void start() {
        prefs().setInt("StartPopupShown", 1);
        build();
        s.h.stepSeconds(2.1f);
    }

    // What the HUD shows.
    static std::string textOf(const engine::Handle<engine::Text>& t) { return t ? t->text : "<none>"; }
    static bool shown(const engine::Handle<engine::GameObject>& go) { return go && go->activeSelf(); }
    std::string timerShown() const { return textOf(ui->bombTimerTxt); }
    float progress() const { return ui->defuseProgressImg ? ui->defuseProgressImg->fillAmount() : -1.f; }
    std::string heightText() const { return textOf(ui->bombHeightInfoTxt); }
    std::string ammoText() const { return textOf(ui->ammoTxt); }
    bool defuseButtonShown() const { return shown(ui->defuseBtn); }
    bool defuseInfoShown() const { return shown(ui->defuseInfo); }
    bool hudPartsShown() const { return !ui->objectsToHideWhileDefusing.empty() && shown(ui->objectsToHideWhileDefusing[0]); }
    void pressDefuse() { ui->DefuseBtn_OnPointerDown(); }
    void releaseDefuse() { ui->DefuseBtn_OnPointerUp(); }
    void showDefuseButton() { ui->ShowDefuseBtn(true); }
    // The frames from the start of the countdown (the first frame its routine runs).
    void stepToCountdown() {
        for (int i = 0; i < 600 && !lm->isRoutineRunning(lm->bombTimerCo); ++i) s.h.step(1);
    }

    game::InputControl* input() const { return lm->playerInput.get(); }
    game::FPSRigidBodyWalker* walker() const { return lm->playerWalker.get(); }
    // The conclusions raised, in order.
    void record() {
        lm->MissionCleared.subscribe([this](Conclusion c) { cleared.push_back(c); });
        lm->MissionFailed.subscribe([this](Conclusion c) { failed.push_back(c); });
    }
    engine::GameObject* named(const std::string& name) { return s.h.world().find(name, true); }
    float timeScale() { return s.h.world().clock().timeScale; }

    static json vec(const engine::Vec3& v) { return {v.x, v.y, v.z}; }

    game::LevelManager* lm = nullptr;
    game::GameUI* ui = nullptr;
    game::FPSPlayer* player = nullptr;
    std::vector<Conclusion> cleared, failed;
};

}  // namespace mission_test
