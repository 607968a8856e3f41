// A player placed in a small test scene walks, jumps, crouches and shoots a crate until it
// breaks — driven only through the engine's input state, as a player at the keyboard would.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/capsule_collider.h"
#include "game/game_types.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/props/breakable_object.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/scenario/game_scene.h"
#include "tests/support/headless.h"

namespace {

TEST(CombatScenario, WalkJumpCrouchAndShootACrateUntilItBreaks) {
    scenario::GameScene scene;
    engine::test::HeadlessWorld& h = scene.h;
    engine::Input& input = scene.input();

    auto r = h.loadJson(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
        {"template": "Templates/Player/Player", "name": "Player", "position": [0, 0, 0]},
        {"template": "Templates/Props/Crate", "name": "Crate", "position": [0, 0.5, 9]}
    ]})", "combat_scenario.json");
    ASSERT_TRUE(r.ok) << r.message();
    h.step(30);  // settle on the floor

    engine::GameObject* body = h.world().find("FPS Player");
    ASSERT_NE(body, nullptr);
    auto* walker = body->component<game::FPSRigidBodyWalker>();
    auto* player = body->component<game::FPSPlayer>();
    ASSERT_TRUE(walker->grounded);
    const engine::Vec3 start = body->transform().position();

    // Walk forward for one second.
    input.queueKey("W", true);
    h.stepSeconds(1.f);
    EXPECT_TRUE(walker->moving);
    input.queueKey("W", false);
    h.stepSeconds(0.5f);
    const float walked = body->transform().position().z - start.z;
    EXPECT_GT(walked, 2.5f);
    EXPECT_LT(walked, 6.f);
    EXPECT_NEAR(body->transform().position().x, start.x, 0.2f);

    // Jump: up and back down on the floor.
    const float groundY = body->transform().position().y;
    input.queueKey("Space", true);
    h.step(1);
    input.queueKey("Space", false);
    float top = groundY;
    bool sawJump = false;
    for (int i = 0; i < 90; ++i) {
        h.step(1);
        top = std::max(top, body->transform().position().y);
        sawJump = sawJump || walker->jumping;
    }
    EXPECT_TRUE(sawJump);
    EXPECT_GT(top - groundY, 0.8f);
    EXPECT_TRUE(walker->grounded);
    EXPECT_FALSE(walker->jumping);
    EXPECT_NEAR(body->transform().position().y, groundY, 0.1f);

    // Crouch (C toggles), then stand up again.
    input.queueKey("C", true);
    h.step(1);
    input.queueKey("C", false);
    h.stepSeconds(0.5f);
    EXPECT_TRUE(walker->crouched);
    EXPECT_LT(walker->capsule->height(), 1.5f);
    EXPECT_LT(walker->eyeHeight, 0.5f);
    input.queueKey("C", true);
    h.step(1);
    input.queueKey("C", false);
    h.stepSeconds(0.5f);
    EXPECT_FALSE(walker->crouched);

    // Look down at the crate and hold the trigger of the SMG.
    auto* crate = h.world().find("Crate")->component<game::BreakableObject>();
    ASSERT_NE(crate, nullptr);
    const float eyeToCrate = 9 - body->transform().position().z;
    const float pitchDown = std::atan2(walker->EyePosition().y - 0.5f, eyeToCrate) * engine::math::kRad2Deg;
    scene.dragLookDown(pitchDown);
    h.stepSeconds(0.7f);

    auto* weapons = h.world().findComponent<game::PlayerWeapons>();
    game::WeaponBehavior* smg = weapons->CurrentWeaponBehaviorComponent.get();
    ASSERT_NE(smg, nullptr);
    EXPECT_EQ(smg->gameObject().name(), "SMG");
    const int before = smg->bulletsLeft;
    ASSERT_TRUE(scene.captureMouse());
    input.queueKey("Mouse 0", true);
    for (int i = 0; i < 120 && !crate->broken; ++i) h.step(1);
    input.queueKey("Mouse 0", false);
    h.step(1);
    EXPECT_TRUE(crate->broken);
    EXPECT_LT(smg->bulletsLeft, before);
    EXPECT_GT(player->hitMarkerTime, 0);
    EXPECT_LE(before - smg->bulletsLeft, 12);  // four hits break it; a few may miss

    // Reload with R.
    input.queueKey("R", true);
    h.step(1);
    input.queueKey("R", false);
    h.stepSeconds(smg->reloadTime + 0.2f);
    EXPECT_EQ(smg->bulletsLeft, smg->bulletsPerClip);
    EXPECT_FALSE(h.log().contains("error"));

}

}  // namespace
