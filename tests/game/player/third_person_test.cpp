// The third-person camera: the toggle, the orbit behind the player, the pull-in in front of a
// wall, the orbit that holds fire, and the way back into first person.
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/player/find_player.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/camera_fixture.h"

using namespace camera_test;
using engine::Vec3;

namespace {

// A short press of the camera toggle (V).
void tapToggle(CameraWorld& w) {
    w.input().queueKey("V", true);
    w.h.step(2);
    w.input().queueKey("V", false);
    w.h.step(1);
}

bool drawn(engine::GameObject& go) {
    for (auto* r : go.componentsInChildren<engine::MeshRenderer>(true))
        if (!r->enabled()) return false;
    return true;
}

TEST(ThirdPerson, TheCameraOrbitsBehindThePlayerAndComesInFrontOfAWall) {
    struct Case {
        bool wall;
        float minZ, maxZ;  // where the camera may end up along the player's back
    };
    // The player faces +z; a wall's face stands 2.25 m behind it.
    for (const Case& c : {Case{false, -5.5f, -4.f}, Case{true, -2.25f, -0.5f}}) {
        CameraWorld w;
        if (c.wall) {
            auto r = w.h.loadJson(R"({"objects": [{"name": "Wall", "position": [0, 2, -2.5],
                "components": [{"type": "BoxCollider", "size": [10, 6, 0.5]}]}]})");
            ASSERT_TRUE(r.ok) << r.message();
        }
        w.placePlayer({0, 0, 0}, 1.5f);
        tapToggle(w);
        ASSERT_TRUE(w.cam().thirdPersonActive);
        w.h.stepSeconds(2);
        const Vec3 p = w.camTransform().position();
        EXPECT_GT(p.z, c.minZ) << "wall " << c.wall;
        EXPECT_LT(p.z, c.maxZ) << "wall " << c.wall;
        EXPECT_GT(p.y, 1.5f) << "above the player's head";
        EXPECT_GT(w.camTransform().forward().z, 0.9f) << "looking the player's way";
        if (c.wall) {
            EXPECT_LT(w.cam().targetDistance, -2) << "the wall test found the wall";
        }
    }
}

TEST(ThirdPerson, ShowsTheBodyHidesTheViewWeaponsAndSwitchesBackOnAShortPress) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    engine::GameObject& bodyModel = *w.h.world().findPath("*/Visible Body/Body");
    engine::GameObject& holder = *w.fps().weaponObj;
    auto* sway = holder.component<game::GunSway>();
    EXPECT_FALSE(drawn(bodyModel));
    EXPECT_TRUE(drawn(holder));

    tapToggle(w);
    w.h.stepSeconds(1);
    EXPECT_TRUE(w.cam().tpState);
    EXPECT_TRUE(drawn(bodyModel));
    EXPECT_FALSE(drawn(holder));
    EXPECT_FALSE(sway->enabled());
    EXPECT_TRUE(w.fps().MouseLookComponent->thirdPerson);

    // A short press eases back in: the camera returns to the eyes, level, with the look in charge.
    tapToggle(w);
    EXPECT_TRUE(w.cam().tpSwitching);
    w.h.stepSeconds(1.5f);
    EXPECT_FALSE(w.cam().thirdPersonActive);
    EXPECT_FALSE(w.cam().tpState);
    EXPECT_FALSE(w.fps().MouseLookComponent->thirdPerson);
    const Vec3 eyes = w.body().transform().position() + Vec3(0, 0.75f, 0);
    EXPECT_LT(glm::length(w.camTransform().position() - eyes), 0.02f);
    EXPECT_LT(engine::math::angle(w.camTransform().localRotation(), engine::Quat(1, 0, 0, 0)), 0.5f);
    EXPECT_TRUE(sway->enabled());
    EXPECT_FALSE(drawn(bodyModel));
    EXPECT_TRUE(drawn(holder));
}

// The orbit's pitch follows the look up to 85 degrees above and 25 below the horizon, no further,
// whatever the look itself allows (here widened past both).
TEST(ThirdPerson, TheOrbitPitchStopsAt85UpAnd25Down) {
    const std::pair<float, float> cases[] = {{40, 40}, {-20, -20}, {84, 84}, {89, 85}, {110, 85}, {-24, -24}, {-30, -25}, {-89, -25}};
    for (auto [look, pitch] : cases) {
        SCOPED_TRACE(look);
        CameraWorld w;
        w.placePlayer({0, 0, 0}, 1.5f);
        tapToggle(w);
        ASSERT_TRUE(w.cam().thirdPersonActive);
        game::SmoothMouseLook& mouse = *w.fps().MouseLookComponent;
        mouse.minimumY = -120;
        mouse.maximumY = 120;
        for (int i = 0; i < 5; ++i) {
            mouse.rotationY = look;
            mouse.recoilY = 0;
            w.h.step(1);
        }
        EXPECT_FLOAT_EQ(w.cam().vertical, pitch);
    }
}

TEST(ThirdPerson, HoldingTheToggleTurnsTheOrbitAndHoldsFire) {
    CameraWorld w;
    w.placePlayer({0, 0, 0}, 1.5f);
    tapToggle(w);
    game::WeaponBehavior* gun = game::PlayerWeapons::OfPlayer(game::findPlayer())->CurrentWeaponBehaviorComponent.get();
    ASSERT_NE(gun, nullptr);
    w.input().queueKey("V", true);
    w.h.stepSeconds(0.5f);
    EXPECT_TRUE(w.cam().rotating);
    EXPECT_FALSE(gun->CanFire());
    w.input().queueKey("V", false);
    w.h.step(2);
    EXPECT_FALSE(w.cam().rotating);
    EXPECT_TRUE(w.cam().thirdPersonActive) << "a long press does not switch back";
    EXPECT_FALSE(w.cam().tpSwitching);
}

TEST(ThirdPerson, ANotAllowedToggleIsIgnoredAndSceneDataMayStartInThirdPerson) {
    {
        CameraWorld w;
        w.placePlayer({0, 0, 0}, 0.5f);
        w.cam().orbit.allowThirdPerson = false;
        tapToggle(w);
        EXPECT_FALSE(w.cam().thirdPersonActive);
    }
    CameraWorld w;
    w.floor();
    w.player = &w.spawn("Templates/Player/Player");
    w.cam().thirdPersonActive = true;
    w.h.stepSeconds(1.5f);
    EXPECT_TRUE(w.cam().tpState);
    EXPECT_LT(w.camTransform().position().z, -3);
}

}  // namespace
