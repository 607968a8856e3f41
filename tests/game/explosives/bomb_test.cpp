// The bomb: explosion intensity by distance, vicinity events for the player only, the danger
// light on scaled time, and Explode's visual, shake, sound, hidden body and silent charge.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "game/explosives/bomb.h"
#include "game/explosives/camera_shake.h"
#include "game/explosives/explosive_object.h"
#include "game/game_types.h"
#include "game/player/fps_player.h"
#include "game/player/smooth_mouse_look.h"
#include "tests/support/headless.h"

using namespace engine;
using game::Bomb;
using game::CameraShake;
using game::ExplosiveObject;

namespace {

class BombTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerGameTypes();
        Random::seed(5);
        h.step();
    }
    World& w() { return h.world(); }

    // The bomb as the template builds it: trigger on the root, charge with the body below it,
    // the danger light.
    Bomb& makeBomb(const Vec3& at) {
        GameObject& root = w().createObject("Bomb");
        root.transform().setPosition(at);
        auto& trigger = root.addComponent<BoxCollider>();
        trigger.setIsTrigger(true);
        trigger.setSize(Vec3(4, 2, 4));
        GameObject& charge = w().createObject("Charge", &root.transform());
        charge.transform().setLocalPosition(Vec3(0, 0.5f, 0));
        auto& explosive = charge.addComponent<ExplosiveObject>();
        explosive.explosionDamage = 400;
        explosive.radius = 15;
        explosive.invulnerable = true;
        GameObject& body = w().createObject("Body", &charge.transform());
        body.addComponent<MeshRenderer>().mesh = "cylinder";
        GameObject& light = w().createObject("DangerLight", &root.transform());
        auto& l = light.addComponent<Light>();

        auto& bomb = root.addComponent<Bomb>();
        bomb.body = &body;
        bomb.explosive = &explosive;
        bomb.dangerLight = &l;
        bomb.lightBlinkInterval = 0.5f;
        bomb.minExplosionDistFromPlayer = 10;
        bomb.minShakeDistance = 60;
        bomb.maxShakeAmount = 6;
        bomb.shakeDuration = 1.5f;
        bomb.explosionScale = 3;
        bomb.explosionSound = AudioClip::tone(90, 0.5f);
        bomb.explosionPrefab = h.templateFromJson(R"({"name": "Visual", "components": [{"type": "ParticleEmitter"}]})");
        return bomb;
    }

    // "FPS Player" with its look object and the main camera under it.
    game::FPSPlayer& makePlayer(const Vec3& at) {
        GameObject& player = w().createObject("FPS Player");
        player.setLayer(11);
        player.setTag("Player");
        player.transform().setPosition(at);
        player.addComponent<CapsuleCollider>();
        GameObject& look = w().createObject("Look", &player.transform());
        look.transform().setLocalPosition(Vec3(0, 0.8f, 0));
        look.addComponent<game::SmoothMouseLook>();
        GameObject& cam = w().createObject("Main Camera", &look.transform());
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        return player.addComponent<game::FPSPlayer>();
    }

    GameObject* oneShotAudio() {
        GameObject* found = nullptr;
        w().visit([&](GameObject& g) {
            if (g.name() == "One shot audio") found = &g;
            return found == nullptr;
        });
        return found;
    }

    test::HeadlessWorld h;
};

TEST_F(BombTest, IntensityFallsLinearlyBetweenTheTwoDistances) {
    Bomb& bomb = w().createObject("Bomb").addComponent<Bomb>();
    struct Row {
        float nearDist, farDist, distance, intensity;
    } rows[] = {
        {10, 30, 0, 1},  {10, 30, 10, 1},   {10, 30, 20, 0.5f}, {10, 30, 25, 0.25f},
        {10, 30, 30, 0}, {10, 30, 45, 0},   // beyond the far distance: nothing
        {10, 10, 0, 0},  {10, 10, 10, 0},   {10, 10, 20, 0},    // equal distances: never felt
        {20, 10, 0, 0},                     // inverted: never felt
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.nearDist << " " << r.farDist << " " << r.distance);
        bomb.minExplosionDistFromPlayer = r.nearDist;
        bomb.minShakeDistance = r.farDist;
        EXPECT_NEAR(bomb.GetExplosionIntensity(r.distance), r.intensity, 1e-6f);
    }
}

TEST_F(BombTest, OnlyThePlayerTagRaisesTheVicinityEvents) {
    makeBomb(Vec3(0, 0, 0));
    int entered = 0, left = 0;
    auto inToken = Bomb::PlayerEnteredVicinity.subscribe([&] { ++entered; });
    auto outToken = Bomb::PlayerLeftVicinity.subscribe([&] { ++left; });

    for (const char* tag : {"Untagged", "Enemy", "Player"}) {
        SCOPED_TRACE(tag);
        entered = left = 0;
        GameObject& visitor = w().createObject("Visitor");
        visitor.setTag(tag);
        visitor.transform().setPosition(Vec3(20, 1, 0));
        visitor.addComponent<Rigidbody>().setIsKinematic(true);
        visitor.addComponent<CapsuleCollider>().setRadius(0.3f);
        h.step(3);
        visitor.transform().setPosition(Vec3(0.5f, 1, 0));
        h.step(3);
        const bool isPlayer = std::string(tag) == "Player";
        EXPECT_EQ(entered, isPlayer ? 1 : 0);
        EXPECT_EQ(left, 0);
        visitor.transform().setPosition(Vec3(20, 1, 0));
        h.step(3);
        EXPECT_EQ(entered, isPlayer ? 1 : 0);
        EXPECT_EQ(left, isPlayer ? 1 : 0);
        w().destroyImmediate(visitor);
    }
    Bomb::PlayerEnteredVicinity.unsubscribe(inToken);
    Bomb::PlayerLeftVicinity.unsubscribe(outToken);
}

TEST_F(BombTest, DangerLightBlinksOnGameTimeAndFreezesWhenPaused) {
    Bomb& bomb = makeBomb(Vec3(0, 0, 0));
    Light& light = *bomb.dangerLight;
    h.step();  // the first frame starts the blinking
    h.stepSeconds(0.45f);
    EXPECT_TRUE(light.enabled());
    h.stepSeconds(0.1f);
    EXPECT_FALSE(light.enabled());

    w().clock().timeScale = 0;
    h.step(300);
    EXPECT_FALSE(light.enabled());
    w().clock().timeScale = 1;  // the interval carries on where it stopped
    h.stepSeconds(0.3f);
    EXPECT_FALSE(light.enabled());
    h.stepSeconds(0.2f);
    EXPECT_TRUE(light.enabled());
}

// Explode with the player at several distances: the visual at the body, scaled; the shake on
// the player's look object and the sound at the camera by intensity; the body hidden; the
// charge set off without its effects, hurting what is in its range.
TEST_F(BombTest, ExplodeScalesShakeAndSoundByTheDistanceToThePlayer) {
    struct Row {
        float distance, intensity;
        bool hurt;
    } rows[] = {{5, 1, true}, {35, 0.5f, false}, {70, 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        game::FPSPlayer& player = makePlayer(Vec3(0, 0.5f, r.distance));
        Bomb& bomb = makeBomb(Vec3(0, 0, 0));
        h.step();
        GameObject* look = w().findPath("FPS Player/Look");
        ASSERT_NE(look, nullptr);
        ASSERT_EQ(look->components<CameraShake>().size(), 1u);
        EXPECT_EQ(bomb.cameraShaker.get(), look->component<CameraShake>());
        EXPECT_EQ(bomb.Target(), &player.transform());

        bomb.Explode();

        GameObject* visual = w().find("Visual");
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->transform().position(), Vec3(0, 0.5f, 0));
        EXPECT_EQ(visual->transform().localScale(), Vec3(3.f));

        CameraShake& shake = *bomb.cameraShaker;
        EXPECT_NEAR(shake.startAmount, 6 * r.intensity, 1e-4f);
        EXPECT_FLOAT_EQ(shake.startDuration, 1.5f);
        EXPECT_TRUE(shake.isShaking);  // runs its whole duration, even at amount 0

        GameObject* sound = oneShotAudio();
        ASSERT_NE(sound, nullptr);
        EXPECT_NEAR(sound->component<AudioSource>()->volume, r.intensity, 1e-5f);
        EXPECT_EQ(sound->component<AudioSource>()->clip, bomb.explosionSound);
        const Vec3 camPos = Camera::main()->transform().position();
        EXPECT_NEAR(math::distance(sound->transform().position(), camPos), 0.f, 1e-4f);

        EXPECT_FALSE(bomb.body->component<MeshRenderer>()->enabled());
        ExplosiveObject& charge = *bomb.explosive;
        EXPECT_TRUE(charge.detonated);

        h.stepSeconds(0.25f);
        EXPECT_FALSE(charge.audioPlayed);  // no effect, sound or clean-up of its own
        EXPECT_NE(w().find("Charge"), nullptr);
        if (r.hurt) EXPECT_NEAR(100 - player.hitPoints, 400 * (1 - r.distance / 15), 0.05f);
        else EXPECT_FLOAT_EQ(player.hitPoints, 100);

        for (const char* name : {"FPS Player", "Bomb", "Visual"})
            if (GameObject* g = w().find(name)) w().destroyImmediate(*g);
        if ((sound = oneShotAudio())) w().destroyImmediate(*sound);
    }
}

// Without a player the bomb measures the distance to the main camera and shakes that object.
TEST_F(BombTest, WithoutAPlayerTheMainCameraShakes) {
    GameObject& cam = w().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition(Vec3(0, 0.5f, 35));
    Bomb& bomb = makeBomb(Vec3(0, 0, 0));
    h.step();
    EXPECT_FALSE(bomb.player);
    EXPECT_EQ(bomb.Target(), &cam.transform());
    ASSERT_EQ(bomb.cameraShaker.get(), cam.component<CameraShake>());
    bomb.Explode();
    EXPECT_NEAR(bomb.cameraShaker->startAmount, 3, 1e-4f);
}

// A "FPS Player" that has no player component and no look object: the bomb still measures to
// the player but shakes the main camera instead of failing.
TEST_F(BombTest, PlayerWithoutLookObjectLeavesTheShakeToTheMainCamera) {
    GameObject& player = w().createObject("FPS Player");
    player.transform().setPosition(Vec3(0, 0.5f, 35));
    GameObject& cam = w().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition(Vec3(0, 0.5f, 5));
    Bomb& bomb = makeBomb(Vec3(0, 0, 0));
    h.step();
    EXPECT_EQ(bomb.Target(), &player.transform());
    EXPECT_FALSE(bomb.fpsPlayer);
    ASSERT_EQ(bomb.cameraShaker.get(), cam.component<CameraShake>());
    bomb.Explode();
    EXPECT_NEAR(bomb.cameraShaker->startAmount, 3, 1e-4f);  // by the player's distance
}

// The shipped bomb: its references resolve, the player's vicinity is reported, and its
// explosion visual removes itself.
TEST_F(BombTest, ShippedBombTemplateWorks) {
    const std::string previous = Resources::dataRoot();
    Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    std::string err;
    auto tmpl = Resources::load<Template>("Templates/Bomb/Bomb", &err);
    ASSERT_TRUE(tmpl) << err;
    GameObject& go = instantiate(*tmpl, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    Bomb* bomb = go.component<Bomb>();
    ASSERT_NE(bomb, nullptr);
    EXPECT_TRUE(bomb->body && bomb->explosive && bomb->dangerLight);
    EXPECT_TRUE(bomb->explosionPrefab && bomb->explosionSound);

    int entered = 0;
    auto token = Bomb::PlayerEnteredVicinity.subscribe([&] { ++entered; });
    GameObject& visitor = w().createObject("Visitor");
    visitor.setTag("Player");
    visitor.transform().setPosition(Vec3(1, 1, 0));
    visitor.addComponent<Rigidbody>().setIsKinematic(true);
    visitor.addComponent<CapsuleCollider>();
    h.step(3);
    EXPECT_EQ(entered, 1);

    bomb->Explode();
    // The vicinity is still reported after the explosion.
    visitor.transform().setPosition(Vec3(20, 1, 0));
    h.step(3);
    visitor.transform().setPosition(Vec3(1, 1, 0));
    h.step(3);
    EXPECT_EQ(entered, 2);
    Bomb::PlayerEnteredVicinity.unsubscribe(token);

    GameObject* visual = w().find("BombExplosion");
    ASSERT_NE(visual, nullptr);
    Handle<GameObject> visualHandle = visual;
    h.stepSeconds(4.5f);
    EXPECT_FALSE(visualHandle);
    EXPECT_FALSE(h.log().contains("error"));
    Resources::setDataRoot(previous);
}

}  // namespace
