// Damage receivers: NPC death and dead bodies, headshots, props, the object pool.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/combat/apple_fall.h"
#include "game/combat/breakable_object.h"
#include "game/combat/character_damage.h"
#include "game/combat/fps_player.h"
#include "game/combat/location_damage.h"
#include "game/combat/mine_explosion.h"
#include "game/combat/orv_object_pool.h"
#include "game/npc/ai.h"
#include "tests/game/combat/combat_fixture.h"

using namespace combat_test;
using engine::Vec3;

namespace {

// Checks how damage receivers react to hits: an NPC's body and body parts, then a crate, an apple,
// a mine and the object pool. The tests call ApplyDamage directly instead of firing weapons, then
// read hit points, flags, handles and events. The NPC tests share this fixture, which puts a
// soldier 8 units in front of the player and records headshots and deaths through event
// subscriptions. Its raw pointers hold only while the NPC exists, so a test that kills it must
// take what it needs before stepping the world. The prop and pool tests each build a world of
// their own.
struct NpcFixture : ::testing::Test {
    CombatWorld w;
    game::FPSPlayer* player = nullptr;
    engine::GameObject* npc = nullptr;
    game::AI* ai = nullptr;
    game::CharacterDamage* cd = nullptr;
    std::vector<game::AI*> headshots;
    int deaths = 0;

    // The lookups and subscriptions come after the two steps, so the counters start from a settled
    // scene and hold only what the test itself causes.
    void SetUp() override {
        w.floor();
        w.spawn("Templates/Player/Player");
        npc = &w.spawn("Templates/NPC/TestSoldier", {0, 0.9f, 8});
        w.h.step(2);
        player = w.h.world().find("FPS Player")->component<game::FPSPlayer>();
        ai = npc->component<game::AI>();
        cd = npc->component<game::CharacterDamage>();
        player->HeadshotDelivered.subscribe([this](game::AI* a) { headshots.push_back(a); });
        ai->Died.subscribe([this](game::AI*) { ++deaths; });
    }
    // The path must name an existing child, because the result of find is dereferenced at once;
    // only the component is left for the caller to check.
    game::LocationDamage* part(const char* path) {
        return npc->transform().find(path)->gameObject().component<game::LocationDamage>();
    }
    // The hit travels along +z from head height at the origin, towards the NPC. The two flags mark
    // it as the player's and as no explosion.
    void playerHit(game::LocationDamage* ld, float dmg) {
        ld->ApplyDamage(dmg, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), true, false);
    }
};

TEST_F(NpcFixture, HeadHitReportsOneHeadshotPerHeadPartEvenWhenTheNpcSurvives) {
    game::LocationDamage* head = part("Chest/Head");
    ASSERT_NE(head, nullptr);
    playerHit(head, 10);
    playerHit(head, 10);
    // Both hits cost health, but the head reports only the first, so the list must hold one entry
    // and not two.
    ASSERT_EQ(headshots.size(), 1u);
    EXPECT_EQ(headshots[0], ai);
    EXPECT_TRUE(ai->headshotReceived);
    EXPECT_FLOAT_EQ(cd->hitPoints, 100 - 2 * 25);  // multiplied by 2.5
    EXPECT_EQ(deaths, 0);
    // A limb is no head.
    playerHit(part("Chest/Arm L"), 10);
    EXPECT_EQ(headshots.size(), 1u);
    // The arm scales damage by 0.6: 10 becomes 6, and 50 - 6 leaves 44.
    EXPECT_FLOAT_EQ(cd->hitPoints, 44);
}

TEST_F(NpcFixture, ExplosionNeverCountsAsHeadshot) {
    game::LocationDamage* head = part("Chest/Head");
    // Both calls are explosions and differ only in the player flag. With it set, the head still
    // multiplies 10 to 25; without it the NPC loses a plain 10, so 65 remain.
    head->ApplyDamage(10, Vec3(0.f), {0, 0, 5}, nullptr, true, true);
    head->ApplyDamage(10, Vec3(0.f), {0, 0, 5}, nullptr, false, true);
    EXPECT_TRUE(headshots.empty());
    EXPECT_FALSE(ai->headshotReceived);
    EXPECT_FLOAT_EQ(cd->hitPoints, 100 - 25 - 10);  // the NPC-side blast is not multiplied
}

TEST_F(NpcFixture, KillingHitRaisesDiedOnceAndReplacesTheNpcWithAPushedBody) {
    // 150 is more than the 100 hit points, so this also shows that health stops at 0 and does not
    // go negative.
    cd->ApplyDamage(150, {0.3f, 0, 1}, {0, 1.7f, 0}, &player->transform(), true, false);
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(cd->hitPoints, 0);
    engine::GameObject* body = cd->deadBody.get();
    ASSERT_NE(body, nullptr);
    // This second hit comes before any step, while the dead NPC's receiver still exists;
    // afterwards cd may no longer be used.
    cd->ApplyDamage(50, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), true, false);  // ignored
    EXPECT_EQ(deaths, 1);
    // A handle turns false once its object is destroyed, which the raw npc pointer could not show.
    engine::Handle<engine::GameObject> live(npc);
    w.h.step(3);
    EXPECT_FALSE(live);  // destroyed at the end of the frame
    auto* chest = body->transform().find("Chest")->gameObject().component<engine::Rigidbody>();
    ASSERT_NE(chest, nullptr);
    EXPECT_GT(chest->velocity().z, 0.05f);  // pushed away from the shooter
    EXPECT_TRUE(body->transform().find("Chest/Head") != nullptr);
}

TEST_F(NpcFixture, WoundedNpcTurnsOnThePlayer) {
    cd->ApplyDamage(40, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), true, false);
    EXPECT_FALSE(ai->damaged);  // not yet below 0.65 of its health before the hit
    // The first hit found 100 hit points and left 60. This one finds 60, below the limit of 65,
    // and so raises the alert.
    cd->ApplyDamage(10, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), true, false);
    EXPECT_TRUE(ai->damaged);
    EXPECT_TRUE(ai->playerAttacked);
    EXPECT_EQ(ai->target.get(), &player->transform());
    EXPECT_NEAR(ai->targetEyeHeight, 0.25f * 1.9f, 1e-4f);
    EXPECT_GT(ai->attackedTime, 0);
}

TEST_F(NpcFixture, BodyPartWithoutItsNpcLogsAndDoesNothing) {
    game::LocationDamage* arm = part("Chest/Arm R");
    arm->AIComponent.reset();
    // Clearing the log first ensures that the message found below comes from this hit.
    w.h.resetLog();
    playerHit(arm, 30);
    EXPECT_TRUE(w.h.log().contains("NPC body part hit without reference to its main AI script component"));
    EXPECT_FLOAT_EQ(cd->hitPoints, 100);
}

TEST(Props, BreakableBreaksOnceAndIsRemoved) {
    CombatWorld w;
    engine::GameObject& crate = w.spawn("Templates/Props/Crate", {0, 0.5f, 0});
    engine::Handle<engine::GameObject> h(crate);
    auto* b = crate.component<game::BreakableObject>();
    auto* debris = b->breakParticles.get();
    w.h.step(1);
    b->ApplyDamage(40);
    EXPECT_FALSE(b->broken);
    // One hit of 40 leaves the crate whole and the second breaks it, so its strength lies above 40
    // and at most at 80.
    b->ApplyDamage(40);
    EXPECT_TRUE(b->broken);
    int burst = debris->aliveCount();
    EXPECT_GT(burst, 0);
    EXPECT_FALSE(crate.component<engine::MeshRenderer>()->enabled());
    b->ApplyDamage(40);  // already broken: no second burst
    // No step runs between the two counts, so particles cannot age away and hide a second burst.
    EXPECT_EQ(debris->aliveCount(), burst);
    w.h.stepSeconds(b->cleanupDelay + 0.1f);
    EXPECT_FALSE(h);
}

TEST(Props, AppleFallsOnTheFirstHitOnly) {
    CombatWorld w;
    w.floor();
    engine::GameObject& apple = w.spawn("Templates/Props/Apple", {0, 3, 0});
    w.h.step(5);
    // The apple must hang still for five steps first, otherwise the drop checked at the end would
    // not prove that the hit caused it.
    EXPECT_NEAR(apple.transform().position().y, 3, 1e-3f);
    apple.component<game::AppleFall>()->ApplyDamage(5);
    auto* src = apple.component<engine::AudioSource>();
    float pitch = src->pitch;
    EXPECT_GE(pitch, 0.75f);
    EXPECT_LE(pitch, 1.f);
    apple.component<game::AppleFall>()->ApplyDamage(5);
    // The pitch is drawn at random for each play, so an unchanged value shows that no new sound
    // was started.
    EXPECT_EQ(src->pitch, pitch);  // the second hit plays nothing
    w.h.stepSeconds(0.5f);
    EXPECT_LT(apple.transform().position().y, 2.5f);
}

TEST(Props, MineDetonatesOnceAndHurtsThePlayer) {
    CombatWorld w;
    w.floor();
    w.spawn("Templates/Player/Player", {0, 0, 0});
    engine::GameObject& mine = w.spawn("Templates/Props/Mine", {0, 0.04f, 3});
    w.h.step(2);
    auto* m = mine.component<game::MineExplosion>();
    auto* p = w.h.world().find("FPS Player")->component<game::FPSPlayer>();
    int damaged = 0;
    p->PlayerDamaged.subscribe([&](game::FPSPlayer*) { ++damaged; });
    m->ApplyDamage(1);
    // Both hits land before the world steps, so the second meets a mine that has already been set
    // off. The single damage event counted later proves that it adds no second blast.
    m->ApplyDamage(1);
    EXPECT_TRUE(m->detonated);
    w.h.stepSeconds(0.3f);
    EXPECT_EQ(damaged, 1);
    EXPECT_LT(p->hitPoints, 100);
}

TEST(Props, MineRadiusTriggerSetsItOffWhenThePlayerStepsIn) {
    CombatWorld w;
    w.floor();
    w.spawn("Templates/Player/Player", {0, 0, 0});
    // At half a unit the player is already within reach, and no ApplyDamage call follows:
    // detonation can come only from the mine's own trigger.
    engine::GameObject& mine = w.spawn("Templates/Props/Mine", {0, 0.04f, 0.5f});
    w.h.step(3);
    EXPECT_TRUE(mine.component<game::MineExplosion>()->detonated);
}

TEST(Pool, RecyclesItsOwnObjectsAndRefusesOthers) {
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    w.h.step(1);
    game::OrvObjectPool* pool = game::OrvObjectPool::instance.get();
    ASSERT_NE(pool, nullptr);
    engine::GameObject* mark = pool->SpawnPooledObj(1, {1, 2, 3}, engine::Quat(1, 0, 0, 0));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->activeSelf());
    // Recycling returns the object when the pool takes it back and null when it refuses. An
    // accepted object is switched off and parented to the pool again.
    EXPECT_EQ(pool->RecyclePooledObj(1, mark), mark);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(mark->transform().parent(), &pool->transform());
    engine::GameObject& stranger = w.h.world().createObject("Stranger");
    EXPECT_EQ(pool->RecyclePooledObj(1, &stranger), nullptr);
    EXPECT_EQ(pool->RecyclePooledObj(2, mark), nullptr);  // not of that entry
    EXPECT_EQ(pool->RecyclePooledObj(99, mark), nullptr);
    // A refusal must leave the foreign object as it was, still active.
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(pool->SpawnPooledObj(0, {}, engine::Quat(1, 0, 0, 0)), nullptr);
}

}  // namespace
