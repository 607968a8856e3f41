// A mission in the shipped town, played headless as a player plays it: from the main menu into
// the third mission, he walks from his start into the first spawn trigger; the wave comes out
// of the nearest back yards, one soldier after another over the two nearest spawn points, and
// runs at him (the pet leading the way takes no part). He shoots one soldier in the head and
// another in the body, then defuses the bomb: the clear screen counts the kill and headshot
// cash, and the store keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/app/prefs.h"
#include "game/explosives/bomb.h"
#include "game/hud/game_ui.h"
#include "game/hud/level_clear_screen.h"
#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/pet/pet_manager.h"
#include "game/player/fps_player.h"
#include "tests/scenario/shell_scene.h"

namespace {

using engine::Vec3;

struct TownMission : scenario::ShellScene {
    TownMission()
        : ShellScene([](engine::PrefsStore& p) {
              scenario::briefingSeen(p);
              p.setInt("CurrentLevel", 3);
              p.setInt("Cash", 1000);
          }) {}
    game::LevelManager* lm = nullptr;
    game::FPSPlayer* player = nullptr;
    struct Spawn {
        engine::Handle<game::AI> ai;
        Vec3 at;
        float time;
    };
    std::vector<Spawn> enemies;
    std::map<uint32_t, bool> seen;
    int petTargeted = 0;

    float now() { return float(h.world().clock().time); }
    // Steps a frame, noting each soldier the frame it appears and any that picks the pet.
    void frame() {
        h.step(1);
        game::PetManager* pets = h.world().findComponent<game::PetManager>();
        engine::GameObject* pet = pets ? pets->pet.get() : nullptr;
        for (game::AI* ai : h.world().findComponents<game::AI>()) {
            if (pet && ai->target.get() == &pet->transform()) ++petTargeted;
            if (ai->role.nonCombatant || seen[ai->id().index]) continue;
            seen[ai->id().index] = true;
            enemies.push_back({ai, ai->transform().position(), now()});
        }
    }
    template <class F>
    bool stepUntil(float seconds, F done) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) frame();
        return done();
    }
    Vec3 eye() { return engine::Camera::main()->transform().position(); }
    // Whether the view has a clear line to `point` (nothing of the town in between).
    bool inSight(const Vec3& point) {
        return !engine::Physics::linecast(eye(), point, nullptr, 1 << 0, engine::QueryTriggers::Ignore);
    }
    // Shoots at `part` of a soldier through the sights until it dies: false if it got away.
    bool shootDead(engine::Handle<game::AI> soldier, const std::string& part, Vec3 offset) {
        engine::Handle<game::CharacterDamage> cd(soldier->CharacterDamageComponent);
        input().queueKey("Z", true);
        for (int shot = 0; shot < 40 && cd && cd->hitPoints > 0; ++shot) {
            // Wait for it to stand in plain view (it stops to shoot), near enough to hit.
            auto standing = [&] {
                if (!soldier) return true;
                engine::Transform* t = soldier->transform().find(part);
                return t && !soldier->attackFinished && glm::distance(soldier->transform().position(), eye()) < 30 &&
                       inSight(t->position() + offset);
            };
            if (!stepUntil(20, standing) || !soldier) break;
            aimAt(soldier->transform().find(part)->position() + offset, true);
            fireOnce();
            frame();
        }
        input().queueKey("Z", false);
        h.stepSeconds(0.3f);
        return !cd || cd->hitPoints <= 0;
    }
    std::string text(const engine::Handle<engine::Text>& t) { return t ? t->text : "<none>"; }
};

TEST(WavesScenario, AWaveComesTwoSoldiersFallOneByAHeadshotAndTheClearedMissionPaysForThem) {
    engine::Random::seed(2024);
    TownMission m;
    ASSERT_TRUE(m.loaded);
    game::LevelLoader::Instance()->StartGame(false);
    m.h.step(1);
    ASSERT_EQ(m.scene(), "Town Scene");
    m.h.stepSeconds(scenario::kMissionStartUp);
    m.lm = m.h.world().findComponent<game::LevelManager>();
    ASSERT_NE(m.lm, nullptr);
    m.player = m.lm->player.get();
    ASSERT_NE(m.player, nullptr);
    m.player->hitPoints = 100000;  // he outlasts the whole wave, whatever it hits
    ASSERT_EQ(m.lm->totalEnemiesToSpawnPerTrigger, 4);
    ASSERT_EQ(m.lm->spawnPointsPerTrigger, 2);
    const float delay = m.lm->enemySpawnDelay;

    // 1. From his start he runs straight down the street into the first trigger.
    m.input().queueKey("W", true);
    ASSERT_TRUE(m.stepUntil(12, [&] { return m.lm->triggersEntered == 1; }));
    m.input().queueKey("W", false);
    game::SpawnTrigger* trigger = nullptr;
    for (game::SpawnTrigger* t : m.h.world().findComponents<game::SpawnTrigger>(true))
        if (!t->gameObject().activeSelf()) trigger = t;
    ASSERT_NE(trigger, nullptr);
    SCOPED_TRACE(trigger->gameObject().name());
    std::vector<Vec3> points;
    for (engine::Transform* p : m.h.world().find("EnemySpawnPoints")->transform().children()) points.push_back(p->position());
    const Vec3 at = trigger->transform().position();
    std::sort(points.begin(), points.end(), [&](const Vec3& a, const Vec3& b) { return glm::distance(a, at) < glm::distance(b, at); });

    // 2. Four soldiers, nearest point, second, nearest, second, one delay apart.
    ASSERT_TRUE(m.stepUntil(3 * delay + 1, [&] { return m.enemies.size() == 4; }));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec3 expected = points[i % 2];
        EXPECT_LT(glm::length(Vec3(m.enemies[i].at.x - expected.x, 0, m.enemies[i].at.z - expected.z)), 0.5f);
        EXPECT_NEAR(m.enemies[i].time - m.enemies[0].time, delay * float(i), 0.05f);
        EXPECT_EQ(m.enemies[i].ai->role.factionNum, game::Faction::Hostile);
    }
    EXPECT_EQ(m.lm->miniMapEnemies.size(), 4u);
    // The pet set off for the bomb long ago.
    game::PetManager* pets = m.h.world().findComponent<game::PetManager>();
    ASSERT_TRUE(pets && pets->pet);

    // 3. They come for him: one falls to a headshot, another to shots in the body.
    ASSERT_TRUE(m.shootDead(m.enemies[0].ai, "Model/Hips/Torso/Head", {0, 0.03f, 0}));
    EXPECT_EQ(m.lm->headshotCash, 50);
    EXPECT_EQ(m.lm->killCash, 100);
    ASSERT_TRUE(m.shootDead(m.enemies[1].ai, "Model/Hips/Torso", {0, 0.3f, 0}));
    EXPECT_EQ(m.lm->killCash, 200);
    EXPECT_EQ(m.lm->headshotCash, 50);
    EXPECT_EQ(m.lm->miniMapEnemies.size(), 2u);
    EXPECT_EQ(m.petTargeted, 0);

    // 4. At the bomb he holds the defuse button until it is done.
    game::Bomb* bomb = m.lm->bomb.get();
    ASSERT_NE(bomb, nullptr);
    m.player->transform().setPosition(bomb->transform().position() + Vec3(1.2f, 0.95f, 0));
    m.h.stepSeconds(0.5f);
    game::GameUI* ui = m.lm->gameUI.get();
    ASSERT_TRUE(ui->defuseBtn && ui->defuseBtn->activeSelf());
    ui->DefuseBtn_OnPointerDown();
    ASSERT_TRUE(m.stepUntil(m.lm->defusal.timeRequiredToDefuseBomb + 1, [&] { return m.lm->missionConcluded; }));
    ui->DefuseBtn_OnPointerUp();

    // 5. The clear screen counts the two kills and the headshot; the store has the cash.
    m.h.stepSeconds(8);  // the clear screen after a second, then its count-up
    game::LevelClearScreen* clear = m.h.world().findComponent<game::LevelClearScreen>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(m.text(clear->killsTxt), "KILLS (2)");
    EXPECT_EQ(m.text(clear->killsCashTxt), "200");
    EXPECT_EQ(m.text(clear->headshotsTxt), "HEADSHOTS (1)");
    EXPECT_EQ(m.text(clear->headshotsCashTxt), "50");
    EXPECT_EQ(m.text(clear->totalCashTxt), "1250");
    EXPECT_EQ(engine::PrefsStore::instance().getInt("Cash", 0), 1250);
    EXPECT_EQ(engine::PrefsStore::instance().getInt("CurrentLevel", 0), 4);
}

}  // namespace
