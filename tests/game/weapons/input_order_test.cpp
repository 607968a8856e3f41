// A press fires in the frame it lands, whether the player's input state ticks before the weapons
// (as the shipped template has it) or after them: the weapon takes this frame's input itself.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;

namespace {

// The shipped player template, or one whose weapons come before its input state: the input
// component last on its object and the weapons' subtree first.
std::string playerTemplate(bool inputLast) {
    std::ifstream file(TD_SOURCE_DIR "/data/Templates/Player/Player.json");
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json t = nlohmann::json::parse(text.str());
    if (inputLast) {
        auto& children = t["children"];
        for (auto& child : children)
            if (child["name"] == "FPS Player") {
                auto& comps = child["components"];
                for (auto it = comps.begin(); it != comps.end(); ++it)
                    if ((*it)["type"] == "InputControl") {
                        nlohmann::json input = *it;
                        comps.erase(it);
                        comps.push_back(input);
                        break;
                    }
            }
        for (auto it = children.begin(); it != children.end(); ++it)
            if ((*it)["name"] == "Camera Parent") {
                nlohmann::json look = *it;
                children.erase(it);
                children.insert(children.begin(), look);
                break;
            }
    }
    return t.dump();
}

}  // namespace

TEST(InputOrder, APressFiresInTheFrameItLandsWhateverTheTemplatesOrder) {
    enum Press { Key, Button };
    for (bool inputLast : {false, true}) {
        for (Press press : {Key, Button}) {
            SCOPED_TRACE(std::string(inputLast ? "weapons first" : "shipped order") +
                         (press == Key ? ", the fire key" : ", the fire button"));
            CombatWorld w;
            w.floor();
            auto& panel = w.h.world().createObject("Controls").addComponent<game::Controls>();
            auto t = w.h.templateFromJson(playerTemplate(inputLast), "Player.json");
            ASSERT_TRUE(t);
            w.h.instantiate(*t, {0, 1, 0}, engine::Quat(1, 0, 0, 0));
            w.h.step(10);
            auto* fps = w.h.world().find("FPS Player")->component<game::FPSPlayer>();
            game::WeaponBehavior* weapon = game::PlayerWeapons::Of(*fps)->CurrentWeaponBehaviorComponent.get();
            ASSERT_NE(weapon, nullptr);
            const int before = weapon->shotsFired;
            if (press == Key) w.input().queueKey("Left Ctrl", true);
            else panel.FireBtn_OnPinterDown();
            w.h.step(1);
            EXPECT_EQ(weapon->shotsFired, before + 1);
        }
    }
}
