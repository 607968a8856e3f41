// The player shoots an explosive barrel through the input state (mouse look and the fire
// button, as at the keyboard): it blows up, breaks the crate beside it, sets off a second
// barrel and throws a loose box away; both barrels clean up after their sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/weapon_effects.h"
#include "game/explosives/explosive_object.h"
#include "game/game_types.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/props/breakable_object.h"
#include "tests/scenario/game_scene.h"
#include "tests/support/headless.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec3;

TEST(ExplosivesScenario, ShotBarrelBreaksACrateSetsOffAnotherBarrelAndThrowsABox) {
    scenario::GameScene scene;
    engine::test::HeadlessWorld& h = scene.h;
    engine::Input& input = scene.input();

    auto r = h.loadJson(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
        {"template": "Templates/Player/Player", "name": "Player", "position": [0, 0, 0]},
        {"template": "Templates/Props/ExplosiveBarrel", "name": "Barrel A", "position": [0, 0.6, 9]},
        {"template": "Templates/Props/ExplosiveBarrel", "name": "Barrel B", "position": [-2, 0.6, 9.5]},
        {"template": "Templates/Props/Crate", "name": "Crate", "position": [1.2, 0.5, 9]},
        {"name": "Loose Box", "position": [0, 0.5, 12],
         "components": [{"type": "BoxCollider", "size": [0.8, 0.8, 0.8]},
                        {"type": "Rigidbody", "mass": 4},
                        {"type": "MeshRenderer", "mesh": "box"}]}
    ]})", "explosives_scenario.json");
    ASSERT_TRUE(r.ok) << r.message();
    h.step(30);  // settle on the floor

    GameObject* body = h.world().find("FPS Player");
    ASSERT_NE(body, nullptr);
    auto* walker = body->component<game::FPSRigidBodyWalker>();
    auto* player = body->component<game::FPSPlayer>();
    ASSERT_TRUE(walker->grounded);
    auto* a = h.world().find("Barrel A")->component<game::ExplosiveObject>();
    auto* b = h.world().find("Barrel B")->component<game::ExplosiveObject>();
    auto* crate = h.world().find("Crate")->component<game::BreakableObject>();
    GameObject* box = h.world().find("Loose Box");
    ASSERT_TRUE(a && b && crate && box);
    const Vec3 boxStart = box->transform().position();

    // Look down at barrel A's middle and hold the trigger until it goes off.
    const float eyeToBarrel = 9 - body->transform().position().z;
    const float pitchDown = std::atan2(walker->EyePosition().y - 0.6f, eyeToBarrel) * engine::math::kRad2Deg;
    scene.dragLookDown(pitchDown);
    h.stepSeconds(0.7f);
    ASSERT_TRUE(scene.captureMouse());
    input.queueKey("Mouse 0", true);
    for (int i = 0; i < 120 && !a->detonated; ++i) h.step(1);
    input.queueKey("Mouse 0", false);
    ASSERT_TRUE(a->detonated);
    EXPECT_FALSE(b->detonated);
    EXPECT_FALSE(crate->broken);

    // The first blast: crate broken, second barrel set off, box thrown away from the barrel.
    h.stepSeconds(0.25f);
    EXPECT_FALSE(a->component<engine::MeshRenderer>()->enabled());
    EXPECT_TRUE(crate->broken);
    EXPECT_TRUE(b->detonated);
    EXPECT_FALSE(b->audioPlayed);  // its own blast waits its delay
    h.stepSeconds(0.25f);
    EXPECT_TRUE(b->audioPlayed);
    EXPECT_FALSE(b->component<engine::MeshRenderer>()->enabled());
    // The player's one explosion effect shows at the last blast.
    auto* fx = body->component<game::WeaponEffects>();
    ASSERT_TRUE(fx && fx->explosion);
    EXPECT_NEAR(engine::math::distance(fx->explosion->transform().position(), b->transform().position()), 0, 1e-4f);

    h.stepSeconds(0.5f);
    const Vec3 moved = box->transform().position() - boxStart;
    EXPECT_GT(moved.z, 1.f);  // away from the barrels, beyond them

    // Out of both blasts' reach, the player is unhurt.
    EXPECT_FLOAT_EQ(player->hitPoints, 100);

    // Each barrel is removed once its sound has ended.
    Handle<GameObject> aObj = &a->gameObject();
    Handle<GameObject> bObj = &b->gameObject();
    h.stepSeconds(2.5f);
    EXPECT_FALSE(aObj);
    EXPECT_FALSE(bObj);
    EXPECT_FALSE(h.log().contains("error"));

}

}  // namespace
