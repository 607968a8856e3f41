// The mission HUD driven through the console as a script or a bot would, in the HUD check scene
// (the player, the bomb and the shipped HUD): a finger on the stick walks the player to the bomb,
// where the defuse button appears; a drag elsewhere turns the view; pressing the defuse button
// asks for the defusal and releasing it stops it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/runtime/console.h"
#include "tests/scenario/game_scene.h"

namespace {

using J = nlohmann::json;

struct HudConsole : scenario::GameScene {
    engine::Console console{h.world()};

    J send(const J& request) {
        J answer = J::parse(console.handleLine(request.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }
    J get(const std::string& path, const std::string& component, const std::string& field) {
        return send({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    void step(int frames) { send({{"cmd", "step"}, {"frames", frames}}); }
    void touch(int id, const char* phase, float x, float y) {
        send({{"cmd", "touch"}, {"id", id}, {"phase", phase}, {"x", x}, {"y", y}});
    }
    bool logHas(const std::string& text, int since) {
        const J answer = send({{"cmd", "log"}, {"since", since}});
        for (const J& l : answer["lines"])
            if (l["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(HudConsole, StickWalksToTheBombDragLooksDefuseButtonAsksForTheDefusal) {
    HudConsole c;
    c.send({{"cmd", "load"}, {"scene", "HudCheck"}});
    c.step(10);
    const float startZ = c.get("*/FPS Player", "Transform", "position")[2];
    const J stick = c.get("GameUI/Joystick", "RectTransform", "screenRect");  // [x, y, w, h]
    const float sx = float(stick[0]) + float(stick[2]) / 2, sy = float(stick[1]) + float(stick[3]) / 2;

    // The left thumb pushes the stick forwards: the player sprints towards the bomb, and at the
    // bomb the defuse button shows.
    c.touch(1, "began", sx, sy + 0.45f * float(stick[3]));
    bool atBomb = false;
    for (int i = 0; i < 50 && !atBomb; ++i) {
        c.step(6);
        atBomb = c.get("GameUI/DefuseBtn", "GameObject", "activeSelf");
    }
    EXPECT_TRUE(atBomb);
    EXPECT_GT(float(c.get("*/FPS Player", "Transform", "position")[2]), startZ + 4);
    c.touch(1, "ended", sx, sy + 0.45f * float(stick[3]));
    c.step(2);
    EXPECT_EQ(c.get("*/FPS Player", "InputControl", "moveY"), 0);

    // A finger dragged 60 pixels to the right on free screen turns the view.
    const float yaw = c.get("*/Camera Parent", "SmoothMouseLook", "rotationX");
    const float sensitivity = c.get("*/Camera Parent", "SmoothMouseLook", "sensitivityAmt");
    c.touch(2, "began", 700, 500);
    c.step(1);
    c.touch(2, "moved", 760, 500);
    c.step(1);
    c.touch(2, "ended", 760, 500);
    c.step(1);
    EXPECT_NEAR(float(c.get("*/Camera Parent", "SmoothMouseLook", "rotationX")) - yaw, 60 * sensitivity, 1e-3f);

    // Holding the defuse button asks for the defusal and shows its panel; letting go stops it.
    const auto mark = int(engine::Log::lastNumber());
    c.send({{"cmd", "press"}, {"path", "GameUI/DefuseBtn"}});
    EXPECT_TRUE(c.logHas("defusal asked to start", mark));
    EXPECT_EQ(c.get("GameUI/DefuseInfo", "GameObject", "activeSelf"), true);
    EXPECT_EQ(c.get("GameUI/Controls", "GameObject", "activeSelf"), false);
    c.step(30);
    c.send({{"cmd", "release"}, {"path", "GameUI/DefuseBtn"}});
    EXPECT_TRUE(c.logHas("defusal asked to stop", mark));
    EXPECT_EQ(c.get("GameUI/DefuseInfo", "GameObject", "activeSelf"), false);
    EXPECT_EQ(c.get("GameUI/Controls", "GameObject", "activeSelf"), true);
}

}  // namespace
