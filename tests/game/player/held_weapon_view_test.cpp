// The weapon in the player's hands as the camera sees it with the shipped HUD: every weapon's
// model stays clear of the touch buttons in the bottom-right corner on a 16:9 screen and on a
// 20:9 phone, and it is held angled so that its side shows; a shot flashes a star with a light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/player/gun_sway.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/touch_fixture.h"

using namespace combat_test;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Circle {
    std::string name;
    Vec2 centre;
    float radius;
};

// The points of a mesh renderer's unit shape (a box and a sphere fill -0.5..0.5, the cylinder
// stands 2 tall) on a grid, in world space.
std::vector<Vec3> samples(engine::GameObject& g) {
    const float halfHeight = g.component<engine::MeshRenderer>()->mesh == "cylinder" ? 1.f : 0.5f;
    std::vector<Vec3> out;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            for (int k = 0; k <= 4; ++k)
                out.push_back(g.transform().transformPoint(
                    {-0.5f + i / 4.f, halfHeight * (-1 + j / 2.f), -0.5f + k / 4.f}));
    return out;
}

TEST(HeldWeaponView, EveryWeaponStaysClearOfTheTouchButtonsAt16To9And20To9) {
    for (Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        TouchPlayer t;
        t.input().setScreenSize(screen);
        engine::Camera::setScreenSize(screen);
        t.h.step(30);  // standing still: the weapon at rest in the hands
        std::vector<Circle> buttons;
        for (const char* b : {"FireBtn", "ReloadBtn", "ZoomBtn", "SwitchBtn"}) {
            const engine::Rect r = t.element(std::string("Controls/") + b).component<engine::RectTransform>()->screenRect();
            buttons.push_back({b, r.center(), r.width / 2});
        }
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_TRUE(camera);
        engine::GameObject* holder = t.h.world().find("Weapons");
        ASSERT_TRUE(holder);
        int seen = 0;
        for (engine::Transform* weapon : holder->transform().children()) {
            for (engine::MeshRenderer* part : weapon->gameObject().componentsInChildren<engine::MeshRenderer>(true)) {
                const std::string path = engine::World::pathOf(part->gameObject());
                if (path.find("Muzzle Flash") != std::string::npos) continue;
                for (const Vec3& p : samples(part->gameObject())) {
                    const Vec3 s = camera->worldToScreenPoint(p);
                    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > screen.x || s.y > screen.y) continue;
                    ++seen;
                    for (const Circle& b : buttons)
                        ASSERT_GT(glm::length(Vec2(s.x, s.y) - b.centre), b.radius) << path << " over " << b.name;
                }
            }
        }
        EXPECT_GT(seen, 1000) << "the weapons are in view";
        // Held angled: the holder turned in, off the sights.
        const game::GunSway* sway = holder->component<game::GunSway>();
        ASSERT_TRUE(sway);
        EXPECT_LT(sway->holdYaw, -5.f);
        EXPECT_NEAR(sway->localHold, 1.f, 1e-3f);
    }
    engine::Camera::setScreenSize({1280, 720});
}

// A shot shows the muzzle flash at the muzzle for its short time: a star of spikes across the
// view and an orange point light; then it goes.
TEST(HeldWeaponView, AShotFlashesAStarWithALightAtTheMuzzle) {
    TouchPlayer t;
    t.h.step(30);
    game::WeaponBehavior* weapon = game::PlayerWeapons::Of(*t.player)->CurrentWeaponBehaviorComponent.get();
    ASSERT_TRUE(weapon);
    engine::GameObject* flash = weapon->muzzleFlash.get();
    ASSERT_TRUE(flash);
    EXPECT_FALSE(flash->activeSelf());
    int spikes = 0;
    for (engine::Transform* part : flash->transform().children())
        if (part->gameObject().name().rfind("Spike", 0) == 0) ++spikes;
    EXPECT_GE(spikes, 4) << "a star, not a disc";
    const engine::Light* light = flash->component<engine::Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, engine::LightType::Point);
    EXPECT_GT(light->intensity, 0.f);
    EXPECT_GT(light->color.r, light->color.b) << "warm";
    // In front of the weapon's model: nearer the crosshair than anything of the gun.
    const engine::Vec3 muzzle = weapon->transform().inverseTransformPoint(flash->transform().position());
    for (engine::MeshRenderer* part : weapon->gameObject().componentsInChildren<engine::MeshRenderer>(true))
        if (engine::World::pathOf(part->gameObject()).find("Muzzle Flash") == std::string::npos)
            EXPECT_LT(weapon->transform().inverseTransformPoint(part->transform().position()).z, muzzle.z)
                << part->gameObject().name();

    weapon->FireStep();
    t.h.step(1);
    EXPECT_TRUE(flash->activeInHierarchy());
    EXPECT_TRUE(light->isActiveAndEnabled());
    t.h.stepSeconds(weapon->muzzleFlashTime + 0.05f);
    EXPECT_FALSE(flash->activeSelf()) << "a short flash";
}

}  // namespace
