// The player's own body reaches every bomb site of the shipped town from its paired spawn point,
// steered by a thumb on the movement stick: up the car park ramp to the deck, up the town hall's
// stair to its terrace, into the market and the warehouse yard. The walking mesh says a way
// exists; this says the player's capsule, with its ground probe and its speed, gets there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/app/level_loader.h"
#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"
#include "game/player/fps_player.h"
#include "game/player/joystick.h"
#include "game/player/smooth_mouse_look.h"
#include "tests/scenario/route_follower.h"
#include "tests/scenario/shell_scene.h"

namespace {

using engine::Vec3;

constexpr float kFeet = 0.95f;  // the player's position is its capsule's centre

TEST(TownWalk, ThePlayerWalksFromEachSpawnPointToItsBombSite) {
    scenario::ShellScene s{scenario::briefingSeen};
    ASSERT_TRUE(s.loaded);
    game::LevelLoader::Instance()->StartGame(false);
    s.h.stepSeconds(scenario::kMissionStartUp);
    auto* lm = s.world().findComponent<game::LevelManager>();
    ASSERT_TRUE(lm);
    lm->stopRoutine(lm->bombTimerCo);  // four walks take longer than one countdown
    // The town without its dangers and its traffic: no waves, no cars, nothing that hurts.
    for (game::SpawnTrigger* t : s.world().findComponents<game::SpawnTrigger>()) t->gameObject().setActive(false);
    if (engine::GameObject* traffic = s.world().find("Moving Scenery")) traffic->setActive(false);
    game::FPSPlayer* player = lm->player.get();
    player->invulnerable = true;
    game::Joystick* stick = game::Joystick::Current();
    ASSERT_TRUE(player && stick);
    const engine::Rect r = stick->component<engine::RectTransform>()->screenRect();
    const engine::Vec2 centre = r.center();
    engine::NavSystem& nav = s.world().system<engine::NavSystem>();

    for (size_t i = 0; i < lm->playerSpawnPoints.size(); ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const Vec3 start = lm->playerSpawnPoints[i]->position(), site = lm->bombSpawnPoints[i]->position();
        player->transform().setPosition(start + Vec3(0, kFeet, 0));
        player->component<engine::Rigidbody>()->setVelocity({0, 0, 0});
        s.h.step(5);
        Vec3 a, b;
        std::vector<Vec3> corners;
        ASSERT_TRUE(nav.samplePosition(start, 2, &a) && nav.samplePosition(site, 2, &b) && nav.calculatePath(a, b, corners));
        scenario::RouteFollower route(corners);
        engine::Vec2 push;
        bool began = false;
        for (int f = 0; f < 3000; f += 3) {
            const Vec3 feet = player->transform().position() - Vec3(0, kFeet, 0);
            const float yaw = player->MouseLookComponent->transform().eulerAngles().y;
            if (!route.steer(feet, yaw, push)) break;
            const engine::Vec2 at = centre + engine::Vec2(push.x * 0.45f * r.width, push.y * 0.45f * r.height);
            s.input().queueTouch(1, began ? engine::TouchPhase::Moved : engine::TouchPhase::Began, at);
            began = true;
            s.h.step(3);
        }
        s.input().queueTouch(1, engine::TouchPhase::Ended, centre);
        s.h.step(3);
        const Vec3 feet = player->transform().position() - Vec3(0, kFeet, 0);
        EXPECT_LT(glm::length(engine::Vec2(feet.x - site.x, feet.z - site.z)), 1.5f)
            << "stopped at " << feet.x << ", " << feet.y << ", " << feet.z;
        EXPECT_NEAR(feet.y, site.y, 0.3f);
    }
}

}  // namespace
