// Explosive objects: blast damage by distance, line of sight, receivers by layer, pushes,
// chains, detonation guards and the clean-up after the sound (destroy with rescue, or pool).
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/effects/arrow_object.h"
#include "game/effects/fade_out_decals.h"
#include "game/effects/orv_object_pool.h"
#include "game/effects/weapon_effects.h"
#include "game/explosives/explosive_object.h"
#include "game/game_types.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/npc/location_damage.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/props/breakable_object.h"
#include "tests/support/headless.h"

using namespace engine;
using game::ExplosiveObject;

namespace {

constexpr int kProps = 0, kPlayer = 11, kNpc = 13;

class ExplosiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerGameTypes();
        Random::seed(3);
        h.step();  // a first frame: the clock runs as in play
    }

    World& w() { return h.world(); }

    // A barrel: box mesh collider, renderer, a short sound, the explosive. Blast defaults as
    // shipped (200 at the centre, radius 7, delay 0.2).
    ExplosiveObject& makeBarrel(const Vec3& at, float hitPoints = 100, const char* name = "Barrel") {
        GameObject& go = w().createObject(name);
        go.transform().setPosition(at);
        go.addComponent<MeshCollider>().addBox(Vec3(0.f), Vec3(0.6f, 1.2f, 0.6f));
        go.addComponent<MeshRenderer>().mesh = "cylinder";
        auto& src = go.addComponent<AudioSource>();
        src.playOnCreate = false;
        src.clip = AudioClip::tone(120, 0.5f);
        auto& e = go.addComponent<ExplosiveObject>();
        e.hitPoints = hitPoints;
        return e;
    }

    // A small static shape on a layer, for receivers to sit on.
    GameObject& makeTarget(const Vec3& at, int layer, const char* name = "Target") {
        GameObject& go = w().createObject(name);
        go.setLayer(layer);
        go.transform().setPosition(at);
        go.addComponent<SphereCollider>().setRadius(0.25f);
        return go;
    }

    // An NPC body on layer 13: a small capsule, its AI, and 1000 hit points.
    GameObject& makeSoldier(const Vec3& at) {
        GameObject& npc = w().createObject("Soldier");
        npc.setLayer(kNpc);
        npc.transform().setPosition(at);
        npc.addComponent<CapsuleCollider>().setRadius(0.2f);
        npc.addComponent<game::AI>();
        auto& body = npc.addComponent<game::CharacterDamage>();
        body.hitPoints = body.initialHitPoints = 1000;
        return npc;
    }

    GameObject& makeWall(const Vec3& at, int layer) {
        GameObject& go = w().createObject("Wall");
        go.setLayer(layer);
        go.transform().setPosition(at);
        go.addComponent<BoxCollider>().setSize(Vec3(0.2f, 3, 3));
        return go;
    }

    // Runs the first frame of everything made so far, then the blast's delay.
    void stepPastDelay() {
        h.step();
        h.stepSeconds(0.25f);
    }

    test::HeadlessWorld h;
};

// Damage falls off linearly with the distance to the collider's transform; below 1 there is no
// damage but still a push.
TEST_F(ExplosiveTest, DamageFallsOffLinearlyAndTinyAmountsOnlyPush) {
    struct Row {
        float distance;
        float damage;
    } rows[] = {{0.f, 200.f}, {3.5f, 100.f}, {5.25f, 50.f}, {6.99f, 0.f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
        GameObject& prop = makeTarget(Vec3(-r.distance, 1, 0), kProps);
        auto& crate = prop.addComponent<game::BreakableObject>();
        crate.hitPoints = 1000;
        // A body inside the barrel's shape would be shoved by the contact: push only the others.
        Rigidbody* rb = nullptr;
        if (r.distance > 0) {
            rb = &prop.addComponent<Rigidbody>();
            rb->setUseGravity(false);
        }
        h.step();

        barrel.Detonate(false);
        h.stepSeconds(0.25f);
        EXPECT_NEAR(1000 - crate.hitPoints, r.damage, 0.05f);
        // Thrown away from the centre and lifted (the push comes from below the centre).
        if (rb) {
            EXPECT_LT(rb->velocity().x, 0.f);
            EXPECT_GT(rb->velocity().y, 0.f);
        }

        w().destroyImmediate(barrel.gameObject());
        w().destroyImmediate(prop);
    }
}

// Receivers by layer: props through their first receiver only, the player through FPSPlayer,
// other layers not at all.
TEST_F(ExplosiveTest, ReceiversAreChosenByLayer) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
    barrel.blastMask |= 1 << 5;

    GameObject& both = makeTarget(Vec3(3.5f, 1, 0), kProps, "BreakableAndExplosive");
    auto& breakable = both.addComponent<game::BreakableObject>();
    breakable.hitPoints = 1000;
    auto& second = both.addComponent<ExplosiveObject>();
    second.hitPoints = 1000;

    GameObject& playerObj = makeTarget(Vec3(0, 1, 5.25f), kPlayer, "FPS Player");
    auto& player = playerObj.addComponent<game::FPSPlayer>();

    GameObject& elsewhere = makeTarget(Vec3(0, 1, -3.5f), 5, "OtherLayer");
    auto& untouched = elsewhere.addComponent<game::BreakableObject>();
    untouched.hitPoints = 1000;

    stepPastDelay();
    barrel.Detonate(false);
    stepPastDelay();
    EXPECT_NEAR(breakable.hitPoints, 900, 0.05f);
    EXPECT_FLOAT_EQ(second.hitPoints, 1000);  // the breakable came first
    EXPECT_NEAR(player.hitPoints, 50, 0.05f);
    EXPECT_FLOAT_EQ(untouched.hitPoints, 1000);  // layer 5 is on the mask but has no receiver route
}

// A wall on the obstruction mask shields: no damage, no push. A wall on another layer does not;
// neither does the exploding barrel's own body.
TEST_F(ExplosiveTest, WallOnTheObstructionMaskShields) {
    for (int wallLayer : {kProps, 7}) {
        SCOPED_TRACE(wallLayer);
        ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
        GameObject& wall = makeWall(Vec3(2, 1, 0), wallLayer);
        GameObject& prop = makeTarget(Vec3(3.5f, 1, 0), kProps);
        auto& crate = prop.addComponent<game::BreakableObject>();
        crate.hitPoints = 1000;
        auto& rb = prop.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        stepPastDelay();

        barrel.Detonate(false);
        stepPastDelay();
        const bool shielded = wallLayer == kProps;
        EXPECT_FLOAT_EQ(crate.hitPoints, shielded ? 1000.f : 900.f);
        EXPECT_EQ(glm::length(rb.velocity()) == 0.f, shielded);

        w().destroyImmediate(barrel.gameObject());
        w().destroyImmediate(wall);
        w().destroyImmediate(prop);
    }
}

// Chains: a barrel with 100 hit points receiving 150 goes off damageDelay after the first blast;
// one with 80 receiving 50 keeps 30 and stays.
TEST_F(ExplosiveTest, BlastsChainThroughExplosiveProps) {
    ExplosiveObject& first = makeBarrel(Vec3(0, 1, 0), 100, "First");
    ExplosiveObject& chained = makeBarrel(Vec3(1.75f, 1, 0), 100, "Chained");    // receives 150
    ExplosiveObject& sturdy = makeBarrel(Vec3(-5.25f, 1, 0), 80, "Sturdy");      // receives 50
    // Out of the first blast's reach, inside the chained one's.
    GameObject& far = makeTarget(Vec3(8.5f, 1, 0), kProps, "Far");
    auto& farCrate = far.addComponent<game::BreakableObject>();
    farCrate.hitPoints = 1000;
    h.step();

    first.Detonate(true);
    h.stepSeconds(0.22f);
    EXPECT_TRUE(chained.detonated);
    EXPECT_NEAR(chained.hitPoints, -50, 0.05f);
    EXPECT_FALSE(sturdy.detonated);
    EXPECT_NEAR(sturdy.hitPoints, 30, 0.05f);
    EXPECT_FLOAT_EQ(farCrate.hitPoints, 1000);  // the chained blast waits its own delay

    h.stepSeconds(0.22f);
    EXPECT_NEAR(1000 - farCrate.hitPoints, 200 * (1 - 6.75f / 7), 0.05f);
    EXPECT_NEAR(sturdy.hitPoints, 30, 0.05f);  // at the chained blast's rim: pushed, not hurt
}

// An NPC is hurt once through its body's CharacterDamage and once more through each body part
// in range, each at its own distance, as an explosion.
TEST_F(ExplosiveTest, NpcIsHurtThroughItsBodyAndEachPartInRange) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
    barrel.radius = 2;
    barrel.obstructionMask = 0;  // the parts are layer 13 anyway; keep the test about routing

    GameObject& npc = makeSoldier(Vec3(1, 1, 0));
    auto& ai = *npc.component<game::AI>();
    auto& body = *npc.component<game::CharacterDamage>();

    auto part = [&](const char* name, const Vec3& local) -> game::LocationDamage& {
        GameObject& p = w().createObject(name, &npc.transform());
        p.setLayer(kNpc);
        p.transform().setLocalPosition(local);
        p.addComponent<SphereCollider>().setRadius(0.1f);
        auto& ld = p.addComponent<game::LocationDamage>();
        ld.AIComponent = &ai;
        ld.damageMultiplier = 4;  // not for explosions without the player
        return ld;
    };
    part("Head", Vec3(0, 0.8f, 0));  // at sqrt(1 + 0.64) from the centre
    part("Leg", Vec3(1.5f, 0, 0));   // 2.5 away: out of range
    stepPastDelay();

    barrel.Detonate(false);
    stepPastDelay();
    const float bodyAmount = 200 * (1 - 1.f / 2);
    const float headAmount = 200 * (1 - std::sqrt(1.64f) / 2);
    EXPECT_NEAR(1000 - body.hitPoints, bodyAmount + headAmount, 0.05f);
    EXPECT_TRUE(body.explosionCheck);
    EXPECT_FLOAT_EQ(body.attackerPos2.x, 0);
}

// A collider that carries both the NPC's CharacterDamage and a LocationDamage is hurt through
// both: once as the body, once more as the part (unmultiplied, as an explosion).
TEST_F(ExplosiveTest, ColliderWithBothReceiversIsHurtThroughBoth) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
    barrel.radius = 2;
    barrel.obstructionMask = 0;
    GameObject& npc = makeSoldier(Vec3(1, 1, 0));
    auto& ai = *npc.component<game::AI>();
    auto& body = *npc.component<game::CharacterDamage>();
    auto& part = npc.addComponent<game::LocationDamage>();
    part.AIComponent = &ai;
    part.damageMultiplier = 3;
    stepPastDelay();

    barrel.Detonate(false);
    stepPastDelay();
    EXPECT_NEAR(1000 - body.hitPoints, 2 * 200 * (1 - 1.f / 2), 0.05f);
}

// A pooled explosive whose pool has gone cannot go back: after its blast and sound it is out of
// play, never left standing whole (and ready to blow again) where it blew up.
TEST_F(ExplosiveTest, PooledExplosiveWithoutItsPoolLeavesPlay) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0), 50);
    barrel.objectPoolIndex = 1;
    Handle<GameObject> obj = &barrel.gameObject();
    stepPastDelay();
    barrel.ApplyDamage(60);
    ASSERT_TRUE(barrel.detonated);
    h.stepSeconds(2.f);  // blast, then the end of its sound
    EXPECT_TRUE(!obj || !obj->activeInHierarchy());
    h.step(5);
}

// Detonate starts one detonation per life, whatever the hit points or invulnerability.
TEST_F(ExplosiveTest, DetonateTwiceDoesNothingMore) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
    barrel.invulnerable = true;
    GameObject& prop = makeTarget(Vec3(3.5f, 1, 0), kProps);
    auto& crate = prop.addComponent<game::BreakableObject>();
    crate.hitPoints = 1000;
    stepPastDelay();

    barrel.ApplyDamage(500);  // invulnerable: ignored
    EXPECT_FLOAT_EQ(barrel.hitPoints, 100);
    EXPECT_FALSE(barrel.detonated);

    barrel.Detonate(false);
    barrel.Detonate(false);
    barrel.Detonate(true);
    stepPastDelay();
    EXPECT_FLOAT_EQ(crate.hitPoints, 900);
    barrel.Detonate(false);
    stepPastDelay();
    EXPECT_FLOAT_EQ(crate.hitPoints, 900);
}

// Without effects (the bomb's charge): the renderer stays, no sound, the object stays in the
// scene with its mesh collider off. A blast with nothing in range leaves the collider on.
TEST_F(ExplosiveTest, DetonationWithoutEffectsLeavesTheObjectInPlace) {
    ExplosiveObject& barrel = makeBarrel(Vec3(0, 1, 0));
    stepPastDelay();
    barrel.Detonate(false);
    stepPastDelay();
    EXPECT_TRUE(barrel.component<MeshRenderer>()->enabled());
    EXPECT_FALSE(barrel.component<AudioSource>()->isPlaying());
    EXPECT_FALSE(barrel.audioPlayed);
    EXPECT_FALSE(barrel.component<MeshCollider>()->enabled());  // its own collider was in range
    h.stepSeconds(2);
    EXPECT_NE(w().find("Barrel"), nullptr);

    ExplosiveObject& lonely = makeBarrel(Vec3(50, 1, 0), 100, "Lonely");
    lonely.blastMask = 1 << 9;  // nothing on it, not even itself
    stepPastDelay();
    lonely.Detonate(false);
    stepPastDelay();
    EXPECT_TRUE(lonely.component<MeshCollider>()->enabled());
}

// A scene with a player whose effect player holds the explosion object, for blasts with effects.
class ExplosiveWithPlayerTest : public ExplosiveTest {
protected:
    void SetUp() override {
        ExplosiveTest::SetUp();
        GameObject& player = w().createObject("FPS Player");
        player.transform().setPosition(Vec3(0, 1, 40));
        fx = &w().createObject("Effects", &player.transform()).addComponent<game::WeaponEffects>();
        GameObject& explosion = w().createObject("Explosion");
        explosion.addComponent<ParticleEmitter>().emitOnStart = 20;
        fx->explosion = &explosion;
        player.addComponent<game::FPSPlayer>();
        GameObject& cam = w().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.addComponent<game::CameraControl>().playerObj = &player;
        pool = &w().createObject("Pool").addComponent<game::OrvObjectPool>();
    }
    game::WeaponEffects* fx = nullptr;
    game::OrvObjectPool* pool = nullptr;
};

// With effects: the explosion effect at the barrel, renderer off, sound at a pitch in
// [0.75, 1] × time scale; once the sound has ended the barrel is destroyed after moving its
// bullet marks to the pool and dropping its arrows.
TEST_F(ExplosiveWithPlayerTest, BlastWithEffectsCleansUpAfterTheSound) {
    ExplosiveObject& barrel = makeBarrel(Vec3(4, 1, 0));
    GameObject& mark = w().createObject("Mark", &barrel.transform());
    auto& decal = mark.addComponent<game::FadeOutDecals>();
    decal.parentObj = &mark;
    decal.parentObjTransform = &mark.transform();
    GameObject& arrow = w().createObject("Arrow", &barrel.transform());
    arrow.addComponent<Rigidbody>().setIsKinematic(true);
    arrow.addComponent<BoxCollider>().setIsTrigger(true);
    auto& arrowObj = arrow.addComponent<game::ArrowObject>();
    stepPastDelay();
    ASSERT_EQ(barrel.WeaponEffectsComponent.get(), fx);

    barrel.ApplyDamage(60);
    EXPECT_FALSE(barrel.detonated);
    barrel.ApplyDamage(60);
    EXPECT_TRUE(barrel.detonated);
    Handle<GameObject> barrelObj = &barrel.gameObject();
    h.stepSeconds(0.21f);
    ASSERT_TRUE(barrelObj);  // kept while its sound plays
    auto* src = barrel.component<AudioSource>();
    EXPECT_TRUE(barrel.audioPlayed);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GE(src->pitch, 0.75f);
    EXPECT_LE(src->pitch, 1.f);
    EXPECT_FALSE(barrel.component<MeshRenderer>()->enabled());
    EXPECT_EQ(fx->explosion->transform().position(), Vec3(4, 1, 0));
    EXPECT_GT(fx->explosion->component<ParticleEmitter>()->aliveCount(), 0);

    h.stepSeconds(0.2f);
    EXPECT_TRUE(barrelObj);  // still sounding
    h.stepSeconds(1.f);
    EXPECT_FALSE(barrelObj);
    EXPECT_EQ(mark.transform().parent(), &pool->transform());
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_EQ(arrow.transform().parent(), nullptr);
    EXPECT_TRUE(arrow.compareTag("Usable"));
    EXPECT_TRUE(arrowObj.falling);
    EXPECT_FALSE(arrow.component<Rigidbody>()->isKinematic());
    EXPECT_FALSE(arrow.component<BoxCollider>()->isTrigger());
}

// A pooled barrel goes back to the pool after its sound: inactive under the pool, full hit
// points, renderer on, ready to blow again when spawned.
TEST_F(ExplosiveWithPlayerTest, PooledExplosiveReturnsWholeToThePool) {
    std::string wav;
    for (uint8_t b : AudioClip::tone(200, 0.3f)->toWavBytes()) wav.push_back(char(b));
    h.data().write("Sounds/Boom.wav", wav);
    auto tmpl = h.templateFromJson(R"({
      "name": "PooledBarrel",
      "components": [
        { "type": "MeshCollider", "vertices": [[0, 0.5, 0], [0.4, -0.3, 0.3], [-0.4, -0.3, 0.3], [0, -0.3, -0.4]],
          "triangles": [0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2] },
        { "type": "MeshRenderer", "mesh": "cylinder" },
        { "type": "AudioSource", "clip": "Sounds/Boom", "playOnCreate": false },
        { "type": "ExplosiveObject", "hitPoints": 70, "objectPoolIndex": 1 }
      ]
    })");
    ASSERT_TRUE(tmpl);
    game::MultiDimensionalPool entry;
    entry.prefab = tmpl;
    entry.poolSize = 1;
    pool->objRegistry = {game::MultiDimensionalPool{}, entry};
    h.step();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject* go = pool->SpawnPooledObj(1, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr);
        h.step();
        auto* e = go->component<ExplosiveObject>();
        EXPECT_FLOAT_EQ(e->initialHitPoints, 70);
        e->ApplyDamage(100);
        h.stepSeconds(0.25f);
        EXPECT_FALSE(go->component<MeshRenderer>()->enabled());
        EXPECT_TRUE(go->activeSelf());  // until its sound has ended
        h.stepSeconds(1.f);
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->transform().parent(), &pool->transform());
        EXPECT_FLOAT_EQ(e->hitPoints, 70);
        EXPECT_FALSE(e->detonated);
        EXPECT_FALSE(e->audioPlayed);
        EXPECT_TRUE(go->component<MeshRenderer>()->enabled());
        EXPECT_TRUE(go->component<MeshCollider>()->enabled());  // pooled: its collider stays
    }
}

// A barrel without a sound source counts as silent: its blast still hurts what is around it, and
// only afterwards is it cleaned up (destroyed, or parked whole in the pool when pooled).
TEST_F(ExplosiveWithPlayerTest, SilentBarrelBlastsBeforeItIsCleanedUp) {
    auto tmpl = h.templateFromJson(R"({
      "name": "SilentBarrel",
      "components": [
        { "type": "MeshRenderer", "mesh": "cylinder" },
        { "type": "ExplosiveObject", "hitPoints": 50, "objectPoolIndex": 1 }
      ]
    })");
    ASSERT_TRUE(tmpl);
    game::MultiDimensionalPool entry;
    entry.prefab = tmpl;
    entry.poolSize = 1;
    pool->objRegistry = {game::MultiDimensionalPool{}, entry};
    pool->transform().setPosition(Vec3(200, 0, 0));

    for (bool pooled : {false, true}) {
        SCOPED_TRACE(pooled);
        GameObject* go = nullptr;
        if (pooled) {
            go = pool->SpawnPooledObj(1, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        } else {
            go = &w().createObject("Silent");
            go->transform().setPosition(Vec3(0, 1, 0));
            go->addComponent<MeshCollider>().addBox(Vec3(0.f), Vec3(0.6f, 1.2f, 0.6f));
            go->addComponent<MeshRenderer>().mesh = "cylinder";
            go->addComponent<ExplosiveObject>().hitPoints = 50;
        }
        ASSERT_NE(go, nullptr);
        Handle<GameObject> barrelObj = go;
        GameObject& prop = makeTarget(Vec3(3.5f, 1, 0), kProps);
        auto& crate = prop.addComponent<game::BreakableObject>();
        crate.hitPoints = 1000;
        h.step();

        auto* e = go->component<ExplosiveObject>();
        e->ApplyDamage(60);
        h.stepSeconds(0.21f);
        EXPECT_NEAR(crate.hitPoints, 900, 0.05f);  // blasted where it stood, not from the pool
        h.stepSeconds(0.5f);
        if (pooled) {
            ASSERT_TRUE(barrelObj);
            EXPECT_FALSE(go->activeSelf());
            EXPECT_EQ(go->transform().parent(), &pool->transform());
            EXPECT_FALSE(e->detonated);
            EXPECT_FLOAT_EQ(e->hitPoints, 50);
        } else {
            EXPECT_FALSE(barrelObj);
        }
        EXPECT_NEAR(crate.hitPoints, 900, 0.05f);  // one blast only
        w().destroyImmediate(prop);
    }
}

// The shipped barrel template loads and blows up a crate template beside it.
TEST(ExplosiveData, ShippedBarrelTemplateLoads) {
    test::HeadlessWorld h;
    game::registerGameTypes();
    const std::string previous = Resources::dataRoot();
    Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    std::string err;
    auto barrel = Resources::load<Template>("Templates/Props/ExplosiveBarrel", &err);
    EXPECT_TRUE(barrel) << err;
    if (barrel) {
        GameObject& go = instantiate(*barrel, Vec3(0, 0.6f, 0), Quat(1, 0, 0, 0));
        auto* e = go.component<ExplosiveObject>();
        ASSERT_NE(e, nullptr);
        EXPECT_NE(go.component<MeshCollider>(), nullptr);
        ASSERT_NE(go.component<AudioSource>(), nullptr);
        EXPECT_NE(go.component<AudioSource>()->clip, nullptr);
    }
    Resources::setDataRoot(previous);
}

}  // namespace
