// Missions in the shipped "Town Scene", driven through the automation console as a script or a
// bot plays them: from the main menu into mission 1, a thumb on the movement stick walks the
// player along the streets (up the ramps and stairs where the bomb site is) to the bomb, the
// defuse button is held for the whole defusal, the clear screen shows, the rewards are stored,
// and Next starts mission 2 with its harder values; a mission whose countdown runs out fails.
// The script asks for no soldiers (the waves and their fights: waves_scenario_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/nav/nav_system.h"
#include "tests/scenario/console_client.h"
#include "tests/scenario/route_follower.h"
#include "tests/scenario/shell_scene.h"

namespace {

using J = nlohmann::json;
using engine::Vec3;

class MissionConsole : public ::testing::Test {
protected:
    J ask(const J& line) { return c.ask(line); }
    J get(const std::string& path, const std::string& component, const std::string& field) {
        return c.get(path, component, field);
    }
    J manager(const std::string& field) { return get("Level Manager", "LevelManager", field); }
    void step(int frames) { c.step(frames); }
    void stepSeconds(float s) { c.stepSeconds(s); }
    void click(const std::string& path) { c.click(path); }
    bool active(const std::string& path) { return get(path, "GameObject", "activeSelf") == true; }
    static Vec3 vec(const J& v) { return {float(v[0]), float(v[1]), float(v[2])}; }
    J prefs() { return ask({{"cmd", "prefs"}})["prefs"]; }

    // Mission 1 from the main menu's Play, past the start-up and the briefing.
    void playFromMenu() {
        ASSERT_TRUE(s.loaded);
        engine::Random::seed(kSeed);  // the same pair of spawn points whatever ran before
        click("Canvas/PlayBtn");
        step(2);
        ASSERT_EQ(ask({{"cmd", "scene"}})["scene"], "Town Scene");
        // The mission's own flow, without the waves (they have their scenario): no soldier comes.
        ask({{"cmd", "set"}, {"path", "Level Manager"}, {"component", "LevelManager"}, {"field", "enemyPrefab"},
             {"value", nullptr}});
        stepSeconds(2.6f);
        ASSERT_TRUE(active("Popup"));  // the first mission ever: the briefing
        click("Popup/Panel/PositiveBtn");
        step(1);
        ASSERT_EQ(ask({{"cmd", "scene"}})["timeScale"], 1.0);
    }

    // A thumb on the stick, pushed towards `local` (x right, y forward, length up to 1).
    void stick(const char* phase, float x, float y) {
        const J r = get("GameUI/Joystick", "RectTransform", "screenRect");  // [x, y, w, h]
        const float cx = float(r[0]) + float(r[2]) / 2, cy = float(r[1]) + float(r[3]) / 2;
        ask({{"cmd", "touch"}, {"id", 1}, {"phase", phase}, {"x", cx + 0.45f * float(r[2]) * x},
             {"y", cy + 0.45f * float(r[3]) * y}});
    }
    // Walks the player to `goal` along the walking path, steering with the stick only (the view
    // stays as it is). True once the defuse button is on screen (the player is at the bomb).
    bool walkToTheBomb(const Vec3& goal) {
        engine::NavSystem& nav = s.world().system<engine::NavSystem>();
        const Vec3 from = vec(get("*/FPS Player", "Transform", "position")) - Vec3(0, kFeet, 0);
        Vec3 a, b;
        std::vector<Vec3> corners;
        if (!nav.samplePosition(from, 2, &a) || !nav.samplePosition(goal, 2, &b) || !nav.calculatePath(a, b, corners))
            return false;
        scenario::RouteFollower route(corners);
        bool touching = false;
        engine::Vec2 push;
        for (int i = 0; i < 1500; ++i) {
            const Vec3 feet = vec(get("*/FPS Player", "Transform", "position")) - Vec3(0, kFeet, 0);
            const float yaw = float(get("*/Camera Parent", "Transform", "rotation")[1]);
            if (!route.steer(feet, yaw, push)) break;
            stick(touching ? "moved" : "began", push.x, push.y);
            touching = true;
            step(3);
        }
        if (touching) stick("ended", 0, 0);
        step(2);
        return active("GameUI/DefuseBtn");
    }
    static constexpr uint64_t kSeed = 8;  // the town hall: its stair up to the terrace
    static constexpr float kFeet = 0.95f;  // the player's position is its capsule's centre

    // A player who agreed to the advertising consent and has a little cash, playing for the first time.
    scenario::ShellScene s{[](engine::PrefsStore& p) {
        p.setInt("Gdpr", 1);
        p.setInt("Cash", 700);
    }};
    scenario::ConsoleClient c{s.world()};
};

TEST_F(MissionConsole, WalkToTheBombDefuseItAndGoOnToTheHarderMissionTwo) {
    playFromMenu();
    EXPECT_EQ(manager("currentLvl"), 1);
    EXPECT_FLOAT_EQ(float(manager("timeAfterBombExplodes")), 150);
    EXPECT_TRUE(prefs()["StartPopupShown"]["value"] == 1);
    const Vec3 bomb = vec(get("*/Bomb", "Transform", "position"));
    ASSERT_TRUE(walkToTheBomb(bomb)) << "stopped at " << get("*/FPS Player", "Transform", "position").dump();
    EXPECT_GT(float(manager("triggersEntered")), 0) << "a route runs through the spawn triggers";

    // Held for the whole defusal: the panel fills, the bomb is defused.
    ask({{"cmd", "press"}, {"path", "GameUI/DefuseBtn"}});
    EXPECT_TRUE(active("GameUI/DefuseInfo"));
    stepSeconds(float(manager("timeRequiredToDefuseBomb")) + 0.1f);
    ask({{"cmd", "release"}, {"path", "GameUI/DefuseBtn"}});
    EXPECT_EQ(manager("missionConcluded"), true);
    EXPECT_FALSE(active("GameUI/DefuseBtn"));

    // The rewards are stored at once; a second later the clear screen stops the game.
    J stored = prefs();
    EXPECT_EQ(stored["CurrentLevel"]["value"], 2);
    EXPECT_EQ(stored["Cash"]["value"], 700);  // no enemy fell in this mission: nothing earned
    stepSeconds(1.1f);
    EXPECT_EQ(ask({{"cmd", "scene"}})["timeScale"], 0.0);
    EXPECT_FALSE(active("GameUI"));
    stepSeconds(4);  // the count-up, in real time
    EXPECT_EQ(get("LevelClearScreen/Panel/TotalRow/TotalCash", "Text", "text"), "700");

    // Next: mission 2, harder, and playing again.
    click("LevelClearScreen/Panel/NextBtn");
    step(2);
    ASSERT_EQ(ask({{"cmd", "scene"}})["scene"], "Town Scene");
    EXPECT_EQ(manager("currentLvl"), 2);
    EXPECT_LT(float(manager("timeAfterBombExplodes")), 150);
    EXPECT_LT(float(manager("enemySpawnDelay")), 5);
    EXPECT_EQ(ask({{"cmd", "scene"}})["timeScale"], 1.0);
    stepSeconds(3);
    EXPECT_TRUE(ask({{"cmd", "find"}, {"component", "PopupHandler"}})["paths"].empty()) << "the briefing comes once";
    EXPECT_EQ(manager("bombTimerCo"), true);
}

TEST_F(MissionConsole, WhenTheCountdownRunsOutTheBombExplodesAndTheMissionFails) {
    ask({{"cmd", "prefs_set"}, {"key", "CurrentLevel"}, {"value", 10}, {"type", "int"}});
    playFromMenu();
    EXPECT_FLOAT_EQ(float(manager("timeAfterBombExplodes")), 55);
    stepSeconds(54);
    EXPECT_EQ(manager("missionConcluded"), false);
    stepSeconds(1.2f);
    EXPECT_EQ(manager("missionConcluded"), true);
    EXPECT_EQ(get("GameUI/Countdown/Value", "Text", "text"), "0");
    stepSeconds(2.1f);
    EXPECT_EQ(ask({{"cmd", "scene"}})["timeScale"], 0.0);
    EXPECT_EQ(get("LevelFailScreen/Panel/Reason", "Text", "text"), "The bomb exploded!");
    EXPECT_EQ(prefs()["CurrentLevel"]["value"], 10);
    EXPECT_EQ(prefs()["Cash"]["value"], 700);
}

// The weapon equipped in the shop is the one the next mission puts in the player's hands, with
// the catalogue's magazine on the HUD; the side-arm comes too, every other weapon stays behind.
TEST_F(MissionConsole, TheWeaponEquippedInTheShopIsArmedInTheNextMission) {
    ask({{"cmd", "prefs_set"}, {"key", "Cash"}, {"value", 1600}, {"type", "int"}});
    click("Canvas/ShopBtn");
    step(2);
    ASSERT_EQ(ask({{"cmd", "scene"}})["scene"], "WeaponSelection");
    click("Canvas/WeaponBtns/Shotgun");
    click("Canvas/WeaponPanel/BuyBtn");
    click("Canvas/WeaponPanel/EquipBtn");
    click("Canvas/TopBar/BackBtn");
    step(2);
    playFromMenu();
    stepSeconds(0.5f);  // the switch to the selected weapon
    EXPECT_EQ(manager("primaryWeapon"), "Shotgun");
    EXPECT_EQ(get("*/Weapons", "PlayerWeapons", "CurrentWeaponBehaviorComponent"), manager("primaryWB"));
    EXPECT_EQ(get("*/Shotgun", "WeaponBehavior", "haveWeapon"), true);
    EXPECT_EQ(get("*/Pistol", "WeaponBehavior", "haveWeapon"), true);
    EXPECT_EQ(get("*/SMG", "WeaponBehavior", "haveWeapon"), false);
    EXPECT_EQ(get("GameUI/Ammo/Value", "Text", "text"), "8 / " + get("*/Shotgun", "WeaponBehavior", "ammo").dump());
}

}  // namespace
