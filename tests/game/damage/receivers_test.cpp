// Damage: the routing of hits to receivers, NPC death and dead bodies, headshots, props, the object pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/damage/damage.h"
#include "game/effects/arrow_object.h"
#include "game/effects/orv_object_pool.h"
#include "game/effects/weapon_effects.h"
#include "game/explosives/mine_explosion.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/npc/location_damage.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/npc/remove_body.h"
#include "game/player/camera_control.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/props/apple_fall.h"
#include "game/props/breakable_object.h"
#include "game/rules/rules.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;
using engine::Vec3;

namespace {

// The player and one test soldier (faction 2, 100 hit points) 8 m in front of it.
struct NpcScene {
    CombatWorld w;
    game::FPSPlayer* player = nullptr;
    engine::GameObject* npc = nullptr;
    game::AI* ai = nullptr;
    game::CharacterDamage* cd = nullptr;
    std::vector<game::AI*> headshots;
    int deaths = 0;

    explicit NpcScene(bool floor = true) {
        if (floor) w.floor();
        w.spawn("Templates/Player/Player");
        npc = &w.spawn("Templates/NPC/TestSoldier", {0, 0.9f, 8});
        w.h.step(2);
        player = w.h.world().find("FPS Player")->component<game::FPSPlayer>();
        ai = npc->component<game::AI>();
        cd = npc->component<game::CharacterDamage>();
        player->HeadshotDelivered.subscribe([this](game::AI* a) { headshots.push_back(a); });
        ai->Died.subscribe([this](game::AI*) { ++deaths; });
    }
    game::LocationDamage* part(const char* path) {
        return npc->transform().find(path)->gameObject().component<game::LocationDamage>();
    }
    void playerHit(game::LocationDamage* ld, float dmg) {
        ld->ApplyDamage({dmg, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), game::DamageKind::PlayerShot});
    }
};

struct NpcFixture : ::testing::Test, NpcScene {};

game::DamageKind kindOf(bool byPlayer) { return byPlayer ? game::DamageKind::PlayerShot : game::DamageKind::NpcShot; }

TEST_F(NpcFixture, HeadHitReportsOneHeadshotPerHeadPartEvenWhenTheNpcSurvives) {
    game::LocationDamage* head = part("Chest/Head");
    ASSERT_NE(head, nullptr);
    playerHit(head, 10);
    playerHit(head, 10);
    ASSERT_EQ(headshots.size(), 1u);
    EXPECT_EQ(headshots[0], ai);
    EXPECT_TRUE(ai->headshotReceived);
    EXPECT_FLOAT_EQ(cd->hitPoints, 100 - 2 * 25);  // multiplied by 2.5
    EXPECT_EQ(deaths, 0);
    // A limb is no head.
    playerHit(part("Chest/Arm L"), 10);
    EXPECT_EQ(headshots.size(), 1u);
    EXPECT_FLOAT_EQ(cd->hitPoints, 44);
}

// The killing head hit is reported too: the report comes before the damage, so the dead-NPC
// guard never swallows it.
TEST_F(NpcFixture, KillingHeadHitReportsItsHeadshot) {
    cd->hitPoints = 10;
    playerHit(part("Chest/Head"), 10);
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(headshots.size(), 1u);
    EXPECT_EQ(headshots[0], ai);
    EXPECT_TRUE(ai->headshotReceived);
}

// An NPC dies when a hit takes its hit points to 0 or below, and only then: a hit that leaves a
// fraction of a point keeps it alive.
TEST(NpcDamage, DiesAtZeroHitPointsAndNotBefore) {
    struct Case {
        float damage;
        float hpAfter;
        int deaths;
    };
    for (const Case& c : {Case{9.5f, 0.5f, 0}, Case{9.99f, 0.01f, 0}, Case{10, 0, 1}, Case{12, 0, 1}}) {
        SCOPED_TRACE(c.damage);
        NpcScene s;
        s.cd->hitPoints = 10;
        s.cd->ApplyDamage({c.damage, {0, 0, 1}, {0, 1.7f, 0}, &s.player->transform(), game::DamageKind::PlayerShot});
        EXPECT_NEAR(s.cd->hitPoints, c.hpAfter, 1e-4f);
        EXPECT_EQ(s.deaths, c.deaths);
        EXPECT_EQ(bool(s.cd->deadBody), c.deaths == 1);
    }
}

// The player's shot reaches the receivers of the hit object's layer: an NPC's body and its body
// parts (multiplied) while its AI is enabled, breakables on layers 1 and 0; a disabled NPC and
// other layers take nothing. Every hit that reached a receiver marks the crosshair.
TEST(ShotRouting, APlayerShotReachesTheReceiversOfTheHitLayer) {
    struct NpcCase {
        const char* name;
        const char* part;  // "" for the NPC's own collider
        bool aiEnabled;
        float hpAfter;
    };
    const NpcCase npcCases[] = {
        {"the body", "", true, 80},
        {"an arm, x 0.6", "Chest/Arm L", true, 88},
        {"the head, x 2.5", "Chest/Head", true, 50},
        {"a disabled NPC's body", "", false, 100},
        {"a disabled NPC's arm", "Chest/Arm L", false, 100},
    };
    auto shoot = [](NpcScene& s, engine::Collider& col) {
        game::WeaponBehavior* wb = game::PlayerWeapons::Of(*s.player)->CurrentWeaponBehaviorComponent.get();
        wb->damage = 20;
        engine::RaycastHit hit;
        hit.collider = &col;
        hit.point = col.transform().position();
        hit.normal = {0, 0, -1};
        hit.distance = 8;
        const float marker = s.player->hitMarkerTime;
        wb->HitObject(hit, {0, 0, 1}, false);
        return s.player->hitMarkerTime > marker;
    };
    for (const NpcCase& c : npcCases) {
        SCOPED_TRACE(c.name);
        NpcScene s;
        s.ai->setEnabled(c.aiEnabled);
        engine::GameObject& target = *c.part ? s.npc->transform().find(c.part)->gameObject() : *s.npc;
        const bool marked = shoot(s, *target.component<engine::Collider>());
        EXPECT_FLOAT_EQ(s.cd->hitPoints, c.hpAfter);
        EXPECT_EQ(marked, c.aiEnabled);
    }
    for (int layer : {1, 0, 5}) {
        SCOPED_TRACE(layer);
        NpcScene s;
        engine::GameObject& crate = s.w.h.world().createObject("Crate");
        crate.setLayer(layer);
        crate.transform().setPosition({3, 1, 3});
        auto& col = crate.addComponent<engine::SphereCollider>();
        auto& breakable = crate.addComponent<game::BreakableObject>();
        breakable.hitPoints = 100;
        const bool marked = shoot(s, col);
        EXPECT_FLOAT_EQ(breakable.hitPoints, layer == 5 ? 100 : 80);
        EXPECT_EQ(marked, layer != 5);
    }
}

TEST_F(NpcFixture, BlastsNeverCountAsHeadshotsNorAreMultiplied) {
    game::LocationDamage* head = part("Chest/Head");
    head->ApplyDamage({10, Vec3(0.f), {0, 0, 5}, nullptr, game::DamageKind::MineBlast});
    head->ApplyDamage({10, Vec3(0.f), {0, 0, 5}, nullptr, game::DamageKind::BarrelBlast});
    EXPECT_TRUE(headshots.empty());
    EXPECT_FALSE(ai->headshotReceived);
    EXPECT_FLOAT_EQ(cd->hitPoints, 100 - 10 - 10);
}

TEST_F(NpcFixture, KillingHitRaisesDiedOnceAndReplacesTheNpcWithAPushedBody) {
    cd->ApplyDamage({150, {0.3f, 0, 1}, {0, 1.7f, 0}, &player->transform(), game::DamageKind::PlayerShot});
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(cd->hitPoints, 0);
    engine::GameObject* body = cd->deadBody.get();
    ASSERT_NE(body, nullptr);
    cd->ApplyDamage({50, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), game::DamageKind::PlayerShot});  // ignored
    EXPECT_EQ(deaths, 1);
    engine::Handle<engine::GameObject> live(npc);
    w.h.step(3);
    EXPECT_FALSE(live);  // destroyed at the end of the frame
    auto* chest = body->transform().find("Chest")->gameObject().component<engine::Rigidbody>();
    ASSERT_NE(chest, nullptr);
    EXPECT_GT(chest->velocity().z, 0.05f);  // pushed away from the shooter
    EXPECT_TRUE(body->transform().find("Chest/Head") != nullptr);
}

TEST_F(NpcFixture, WoundedNpcTurnsOnThePlayer) {
    cd->ApplyDamage({40, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), game::DamageKind::PlayerShot});
    EXPECT_FALSE(ai->damaged);  // not yet below 0.65 of its health before the hit
    cd->ApplyDamage({10, {0, 0, 1}, {0, 1.7f, 0}, &player->transform(), game::DamageKind::PlayerShot});
    EXPECT_TRUE(ai->damaged);
    EXPECT_TRUE(ai->playerAttacked);
    EXPECT_EQ(ai->target.get(), &player->transform());
    EXPECT_NEAR(ai->targetEyeHeight, 0.25f * 1.9f, 1e-4f);
    EXPECT_GT(ai->attackedTime, 0);
}

// Who a wounded NPC turns on: only a hit that is no explosion, has an attacker and finds the NPC
// not yet alerted, not hunting and already below 0.65 of its initial health before the hit.
TEST(NpcDamage, AlertTurnsTheNpcOnItsAttackerOnlyUnderItsConditions) {
    enum Attacker { None, Player, OtherFaction, SameFaction };
    struct Case {
        const char* name;
        float hpBefore;
        Attacker attacker;
        bool explosion, damagedBefore, hunting, ignoreFriendlyFire;
        bool alerted;
    };
    const Case cases[] = {
        {"player, wounded", 60, Player, false, false, false, false, true},
        {"player, exactly 0.65 left", 65, Player, false, false, false, false, false},
        {"a blast, the player beside it", 60, Player, true, false, false, false, false},
        {"player, already alerted", 60, Player, false, true, false, false, false},
        {"player, hunting", 60, Player, false, false, true, false, false},
        {"player, friendly fire ignored", 60, Player, false, false, false, true, false},
        {"no attacker", 60, None, false, false, false, false, false},
        {"npc of another faction", 60, OtherFaction, false, false, false, false, true},
        {"npc of the same faction", 60, SameFaction, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpcScene s;
        game::AI* other = s.w.spawn("Templates/NPC/TestSoldier", {5, 0.9f, 8}).component<game::AI>();
        other->role.factionNum = c.attacker == SameFaction ? s.ai->role.factionNum : game::Faction::HostileToAll;
        other->combat.eyeHeight = 0.55f;
        s.cd->hitPoints = c.hpBefore;
        s.ai->damaged = c.damagedBefore;
        s.ai->role.huntPlayer = c.hunting;
        s.ai->role.ignoreFriendlyFire = c.ignoreFriendlyFire;
        engine::Transform* attacker = c.attacker == None     ? nullptr
                                      : c.attacker == Player ? &s.player->transform()
                                                             : &other->transform();
        const bool byPlayer = c.attacker == Player && !c.explosion;
        const game::DamageKind kind = c.explosion ? game::DamageKind::MineBlast
                                      : byPlayer  ? game::DamageKind::PlayerShot
                                                  : game::DamageKind::NpcShot;
        s.cd->ApplyDamage({5, {0, 0, 1}, {0, 1, 0}, attacker, kind});
        EXPECT_FLOAT_EQ(s.cd->hitPoints, c.hpBefore - 5);
        EXPECT_EQ(s.ai->damaged, c.alerted || c.damagedBefore);
        if (!c.alerted) {
            EXPECT_EQ(s.ai->target.get(), nullptr);
            EXPECT_FALSE(s.ai->playerAttacked);
        } else if (byPlayer) {
            EXPECT_EQ(s.ai->target.get(), &s.player->transform());
            EXPECT_EQ(s.ai->TargetAIComponent.get(), nullptr);
            EXPECT_TRUE(s.ai->playerAttacked);
            EXPECT_NEAR(s.ai->targetEyeHeight, 0.25f * 1.9f, 1e-4f);
        } else {
            EXPECT_EQ(s.ai->target.get(), &other->transform());
            EXPECT_EQ(s.ai->TargetAIComponent.get(), other);
            EXPECT_FALSE(s.ai->playerAttacked);
            EXPECT_FLOAT_EQ(s.ai->targetEyeHeight, 0.55f);
        }
    }
}

// A player's melee hit from behind takes 32 times the damage; anything else takes it once.
TEST(NpcDamage, MeleeFromBehindTakes32TimesTheDamage) {
    struct Case {
        const char* name;
        bool behind, byPlayer;
        float swingDelay;
        bool meleeActive;
        float hpAfter;
    };
    const Case cases[] = {
        {"melee swing from behind", true, true, 0.3f, false, 100 - 32 * 2},
        {"active melee from behind", true, true, 0, true, 100 - 32 * 2},
        {"gun from behind", true, true, 0, false, 98},
        {"melee from the front", false, true, 0.3f, false, 98},
        {"an npc from behind", true, false, 0.3f, false, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpcScene s;
        game::PlayerWeapons* pw = game::PlayerWeapons::OfPlayer(game::findPlayer());
        ASSERT_NE(pw, nullptr);
        game::WeaponBehavior* weapon = pw->CurrentWeaponBehaviorComponent.get();
        ASSERT_NE(weapon, nullptr);
        weapon->meleeSwingDelay = c.swingDelay;
        weapon->meleeActive = c.meleeActive;
        s.ai->playerIsBehind = c.behind;
        s.cd->ApplyDamage({2, {0, 0, 1}, {0, 1, 0}, &s.player->transform(), kindOf(c.byPlayer)});
        EXPECT_FLOAT_EQ(s.cd->hitPoints, c.hpAfter);
    }
}

// The dead body's remover, the object destroyed, the registry entry and arrows stuck in the NPC.
TEST(NpcDeath, DeadBodyReplacementVariants) {
    struct Case {
        const char* name;
        bool replacement, removeBody, notParent;
    };
    const Case cases[] = {
        {"body removed after its stay time", true, true, false},
        {"body kept", true, false, false},
        {"the parent goes", true, true, true},
        {"no dead body: the npc stays", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpcScene s;
        engine::GameObject& holder = s.w.h.world().createObject("Holder");
        s.npc->transform().setParent(&holder.transform(), true);
        engine::GameObject& mgr = s.w.h.world().createObject("NPC Manager");
        auto& registry = mgr.addComponent<game::NPCRegistry>();
        registry.RegisterNPC(s.ai);
        engine::GameObject& arrowObj = s.w.h.world().createObject("Arrow");
        arrowObj.transform().setParent(&s.npc->transform().find("Chest/Torso")->transform(), false);
        arrowObj.addComponent<engine::SphereCollider>().setIsTrigger(true);
        arrowObj.addComponent<engine::Rigidbody>().setIsKinematic(true);
        auto& arrow = arrowObj.addComponent<game::ArrowObject>();
        if (!c.replacement) s.cd->deadReplacement.reset();
        s.cd->removeBody = c.removeBody;
        s.cd->bodyStayTime = 4;
        s.cd->notParent = c.notParent;
        engine::Handle<engine::GameObject> live(s.npc), parent(&holder);

        s.cd->ApplyDamage({500, {0, 0, 1}, {0, 1, 0}, &s.player->transform(), game::DamageKind::PlayerShot});
        EXPECT_EQ(s.deaths, 1);
        EXPECT_TRUE(registry.Npcs.empty());
        // The live npc (and its receiver) is gone after the frame: keep what it made.
        engine::Handle<engine::GameObject> dead = s.cd->deadBody;
        s.w.h.step(1);
        if (!c.replacement) {
            EXPECT_FALSE(dead);
            EXPECT_TRUE(live);
            EXPECT_EQ(arrowObj.transform().parent(), &s.npc->transform().find("Chest/Torso")->transform());
            continue;
        }
        EXPECT_FALSE(live);
        EXPECT_EQ(bool(parent), !c.notParent);
        ASSERT_TRUE(dead);
        auto* remover = dead->component<game::RemoveBody>();
        ASSERT_NE(remover, nullptr);
        EXPECT_EQ(remover->enabled(), c.removeBody);
        if (c.removeBody) {
            EXPECT_FLOAT_EQ(remover->bodyStayTime, 4);
        }
        // The arrow fell out of the npc and can be picked up.
        EXPECT_EQ(arrowObj.transform().parent(), nullptr);
        EXPECT_FALSE(arrowObj.component<engine::SphereCollider>()->isTrigger());
        EXPECT_FALSE(arrowObj.component<engine::Rigidbody>()->isKinematic());
        EXPECT_TRUE(arrowObj.compareTag("Usable"));
        EXPECT_TRUE(arrow.falling);
    }
}

// Two or more ragdoll bodies: the NPC stays, limp, with its behaviour switched off.
TEST(NpcDeath, RagdollFallsOnceWithItsBehaviourOff) {
    NpcScene s;
    engine::GameObject& mgr = s.w.h.world().createObject("NPC Manager");
    auto& registry = mgr.addComponent<game::NPCRegistry>();
    registry.RegisterNPC(s.ai);
    auto& anim = s.npc->addComponent<engine::LegacyAnimation>();
    auto& remover = s.npc->addComponent<game::RemoveBody>();
    remover.setEnabled(false);
    for (const char* path : {"Chest/Head", "Chest/Arm L"}) {
        auto& rb = s.npc->transform().find(path)->gameObject().addComponent<engine::Rigidbody>();
        rb.setIsKinematic(true);
        s.cd->bodies.emplace_back(&rb);
    }
    s.cd->bodyStayTime = 6;
    engine::Rigidbody* head = s.cd->bodies[0].get();
    // Armed, with its muzzle flash showing at the moment of death.
    auto& weapon = s.npc->addComponent<game::NPCAttack>();
    engine::GameObject& flashObj = s.w.h.world().createObject("Flash", &s.npc->transform());
    auto& flash = flashObj.addComponent<engine::MeshRenderer>();
    weapon.muzzleFlash = &flash;
    s.w.h.step(1);
    flash.setEnabled(true);

    const game::DamageInfo shot{500, {0, 0, 1}, {0, 1, 0}, &s.player->transform(), game::DamageKind::PlayerShot};
    s.cd->ApplyDamage(shot, head, 3);
    s.cd->ApplyDamage(shot, head, 3);
    EXPECT_EQ(s.deaths, 1);
    EXPECT_TRUE(s.cd->ragdollActive);
    EXPECT_FALSE(s.cd->deadBody);
    EXPECT_TRUE(registry.Npcs.empty());
    EXPECT_FALSE(s.ai->enabled());
    EXPECT_FALSE(weapon.enabled());
    EXPECT_FALSE(flash.enabled());  // no flash left burning on the fallen body
    EXPECT_FALSE(anim.enabled());
    EXPECT_TRUE(remover.enabled());
    EXPECT_FLOAT_EQ(remover.bodyStayTime, 6);
    engine::Handle<engine::GameObject> live(s.npc);
    s.w.h.step(3);
    EXPECT_TRUE(live);
    EXPECT_FALSE(head->isKinematic());
    EXPECT_GT(head->velocity().z, 0.5f);  // shoved along the shot
}

// A killing head hit by the player from nearer than 150 plays the headshot clip (once per
// head) and may start bullet time; explosions, far shots and npc shots do not.
TEST(NpcDamage, KillingHeadHitPlaysTheHeadshotSound) {
    struct Case {
        const char* name;
        bool byPlayer, explosion;
        float attackerDistance;
        bool sound;
    };
    const Case cases[] = {
        {"player, near", true, false, 8, true},
        {"player, 150 away", true, false, 150, false},
        {"a blast", false, true, 8, false},
        {"an npc", false, false, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpcScene s;
        game::LocationDamage* head = s.part("Chest/Head");
        head->sloMoKillChance = 1;
        const Vec3 headPos = head->transform().position();
        const Vec3 from = headPos - Vec3(0, 0, c.attackerDistance);
        s.cd->hitPoints = 1;
        const game::DamageKind kind = c.explosion ? game::DamageKind::MineBlast : kindOf(c.byPlayer);
        head->ApplyDamage({10, {0, 0, 1}, from, &s.player->transform(), kind});
        head->ApplyDamage({10, {0, 0, 1}, from, &s.player->transform(), kind});
        int plays = 0;
        for (engine::Transform* r : s.w.h.world().roots())
            if (auto* src = r->gameObject().component<engine::AudioSource>(); src && src->clip == head->headShot) {
                ++plays;
                EXPECT_FLOAT_EQ(src->volume, 0.6f);
                EXPECT_NEAR(engine::math::distance(r->position(), headPos), 0, 1e-4f);
            }
        EXPECT_EQ(plays, c.sound ? 1 : 0);
        EXPECT_EQ(s.player->bulletTimeActive, c.sound);
        EXPECT_EQ(head->headShotState, c.byPlayer);
        EXPECT_EQ(s.deaths, 1);
    }
}

// Bullet time on a kill comes only with the player's kills.
TEST(NpcDamage, DeathSlowMotionOnlyForThePlayersKill) {
    for (bool byPlayer : {true, false}) {
        SCOPED_TRACE(byPlayer ? "player" : "npc");
        NpcScene s;
        s.cd->sloMoDeathChance = 1;
        s.cd->ApplyDamage({500, {0, 0, 1}, {0, 1, 0}, &s.player->transform(), kindOf(byPlayer)});
        EXPECT_EQ(s.player->bulletTimeActive, byPlayer);
    }
}

TEST_F(NpcFixture, BodyPartWithoutItsNpcLogsAndDoesNothing) {
    game::LocationDamage* arm = part("Chest/Arm R");
    arm->AIComponent.reset();
    w.h.resetLog();
    playerHit(arm, 30);
    EXPECT_TRUE(w.h.log().contains("NPC body part hit without reference to its main AI script component"));
    EXPECT_FLOAT_EQ(cd->hitPoints, 100);
}

// The dead body's push: the swept sphere along a sideways attack pushes what it hits by the
// attack direction × 10; otherwise an explosion throws every body from 2.5 below the blast,
// and any other hit pushes only the chest away from the attacker.
TEST(NpcDeath, DeadBodyIsPushedAlongTheAttack) {
    struct Case {
        const char* name;
        Vec3 dir, from;
        bool explosion;
        Vec3 impulse;     // expected impulse on the chest (exact cases)
        float minImpulse, maxImpulse;  // explosion: magnitude range, direction `impulse`
    };
    const Vec3 npcPos{0, 0.9f, 8};
    const Vec3 away = engine::math::normalize(npcPos - Vec3(0, 0.9f, 0));
    const Case cases[] = {
        {"sideways attack, the cast hits the body", {0.3f, 0, 1}, {-2.4f, 0.9f, 0}, false, Vec3(0.3f, 0, 1) * 10.f, 0, 0},
        {"straight attack: chest away from the attacker", {0, 0, 1}, {0, 0.9f, 0}, false, away * 10.f, 0, 0},
        {"sideways attack that misses: chest away", {1, 0, 0}, {0, 0.9f, 0}, false, away * 10.f, 0, 0},
        {"explosion: from 2.5 below the blast", {0, 0, 0}, {0, 0.9f, 4}, true,
         engine::math::normalize(npcPos - Vec3(0, 0.9f - 2.5f, 4)), 4.5f, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NpcScene s(false);  // no floor: the body's first velocity is the push alone
        s.cd->ApplyDamage({500, c.dir, c.from, &s.player->transform(),
                           c.explosion ? game::DamageKind::MineBlast : game::DamageKind::PlayerShot});
        engine::GameObject* body = s.cd->deadBody.get();
        ASSERT_NE(body, nullptr);
        auto* chest = body->transform().find("Chest")->gameObject().component<engine::Rigidbody>();
        Vec3 v = chest->velocity() * chest->mass();
        if (c.maxImpulse > 0) {
            EXPECT_GE(glm::length(v), c.minImpulse - 1e-3f);
            EXPECT_LE(glm::length(v), c.maxImpulse + 1e-3f);
            EXPECT_GT(glm::dot(engine::math::normalize(v), c.impulse), 0.999f);
        } else {
            EXPECT_NEAR(v.x, c.impulse.x, 1e-3f);
            EXPECT_NEAR(v.y, c.impulse.y, 1e-3f);
            EXPECT_NEAR(v.z, c.impulse.z, 1e-3f);
        }
    }
}

// The push cast starts once the live NPC's colliders are off: a live body bigger than its dead
// replacement does not catch the cast, the dead body's chest takes the push.
TEST(NpcDeath, TheLiveNpcDoesNotStandInTheWayOfThePush) {
    NpcScene s(false);
    s.npc->component<engine::CapsuleCollider>()->setRadius(0.6f);
    s.w.h.step(1);
    const Vec3 dir{0.3f, 0, 1};
    s.cd->ApplyDamage({500, dir, {-2.4f, 0.9f, 0}, &s.player->transform(), game::DamageKind::PlayerShot});
    engine::GameObject* body = s.cd->deadBody.get();
    ASSERT_NE(body, nullptr);
    auto* chest = body->transform().find("Chest")->gameObject().component<engine::Rigidbody>();
    const Vec3 impulse = chest->velocity() * chest->mass();
    EXPECT_NEAR(impulse.x, 3, 1e-3f);  // attackDir × 10: the cast reached the dead body
    EXPECT_NEAR(impulse.z, 10, 1e-3f);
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
    b->ApplyDamage(40);
    EXPECT_TRUE(b->broken);
    int burst = debris->aliveCount();
    EXPECT_GT(burst, 0);
    EXPECT_FALSE(crate.component<engine::MeshRenderer>()->enabled());
    b->ApplyDamage(40);  // already broken: no second burst
    EXPECT_EQ(debris->aliveCount(), burst);
    w.h.stepSeconds(b->cleanupDelay + 0.1f);
    EXPECT_FALSE(h);
}

TEST(Props, AppleFallsOnTheFirstHitOnly) {
    CombatWorld w;
    w.floor();
    engine::GameObject& apple = w.spawn("Templates/Props/Apple", {0, 3, 0});
    w.h.step(5);
    EXPECT_NEAR(apple.transform().position().y, 3, 1e-3f);
    apple.component<game::AppleFall>()->ApplyDamage(5);
    auto* src = apple.component<engine::AudioSource>();
    float pitch = src->pitch;
    EXPECT_GE(pitch, 0.75f);
    EXPECT_LE(pitch, 1.f);
    apple.component<game::AppleFall>()->ApplyDamage(5);
    EXPECT_EQ(src->pitch, pitch);  // the second hit plays nothing
    w.h.stepSeconds(0.5f);
    EXPECT_LT(apple.transform().position().y, 2.5f);
}

// The break and fall sounds play at a random pitch scaled by the time scale (bullet time).
TEST(Props, BreakAndFallSoundsFollowTheTimeScale) {
    struct Case {
        const char* templ;
        float low;
    };
    const Case cases[] = {{"Templates/Props/Crate", 0.95f}, {"Templates/Props/Apple", 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        CombatWorld w;
        w.h.world().clock().timeScale = 0.5f;
        for (int i = 0; i < 16; ++i) {
            engine::GameObject& prop = w.spawn(c.templ, {float(i) * 2, 3, 0});
            if (auto* b = prop.component<game::BreakableObject>()) b->ApplyDamage(1000);
            if (auto* a = prop.component<game::AppleFall>()) a->ApplyDamage(1);
            auto* src = prop.component<engine::AudioSource>();
            EXPECT_TRUE(src->isPlaying());
            EXPECT_GE(src->pitch, c.low * 0.5f);
            EXPECT_LE(src->pitch, 0.5f);
        }
    }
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
    engine::GameObject& mine = w.spawn("Templates/Props/Mine", {0, 0.04f, 0.5f});
    w.h.step(3);
    EXPECT_TRUE(mine.component<game::MineExplosion>()->detonated);
}

// One effect object serves every explosion: it moves to the last point and bursts its own
// emitter and those of its direct children only.
TEST(Effects, ExplosionEffectMovesTheOneEffectAndBurstsItsEmitters) {
    CombatWorld w;
    engine::World& world = w.h.world();
    engine::GameObject& fx = world.createObject("Explosion");
    auto& own = fx.addComponent<engine::ParticleEmitter>();
    engine::GameObject& child = world.createObject("Smoke");
    child.transform().setParent(&fx.transform(), false);
    auto& childEmitter = child.addComponent<engine::ParticleEmitter>();
    engine::GameObject& grandchild = world.createObject("Sparks");
    grandchild.transform().setParent(&child.transform(), false);
    auto& deep = grandchild.addComponent<engine::ParticleEmitter>();
    auto& effects = world.createObject("Effects").addComponent<game::WeaponEffects>();
    effects.explosion = &fx;
    w.h.step(1);
    effects.ExplosionEffect({1, 0, 0});
    effects.ExplosionEffect({5, 2, 3});
    EXPECT_EQ(fx.transform().position(), Vec3(5, 2, 3));
    EXPECT_GT(own.aliveCount(), 0);
    EXPECT_GT(childEmitter.aliveCount(), 0);
    EXPECT_EQ(deep.aliveCount(), 0);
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
    EXPECT_EQ(pool->RecyclePooledObj(1, mark), mark);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(mark->transform().parent(), &pool->transform());
    engine::GameObject& stranger = w.h.world().createObject("Stranger");
    EXPECT_EQ(pool->RecyclePooledObj(1, &stranger), nullptr);
    EXPECT_EQ(pool->RecyclePooledObj(2, mark), nullptr);  // not of that entry
    EXPECT_EQ(pool->RecyclePooledObj(99, mark), nullptr);
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(pool->SpawnPooledObj(0, {}, engine::Quat(1, 0, 0, 0)), nullptr);
}

}  // namespace

// The damage routing: which receivers of a hit object take a hit, by the hit's source and the
// object's layer, and that a receiver may remove the object in the middle of a route.
using game::DamageKind;
using game::Layer;

namespace {

// A receiver that writes down the hits it takes; one may remove its object outright.
struct Taker : engine::Component, game::DamageReceiver {
    game::Receiver role = game::Receiver::Npc;
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool vanish = false;
    game::Receiver damageRole() const override { return role; }
    void TakeDamage(const game::DamageInfo& hit) override {
        log->push_back(name + " " + std::to_string(int(hit.amount)));
        if (vanish) world().destroyImmediate(gameObject());
    }
};

// A prop that is a breakable and an apple at once, on a layer.
struct Prop {
    engine::GameObject* go = nullptr;
    game::BreakableObject* crate = nullptr;
    engine::Rigidbody* body = nullptr;
    explicit Prop(CombatWorld& w, Layer layer) {
        go = &w.h.world().createObject("Prop");
        go->setLayer(int(layer));
        go->addComponent<engine::SphereCollider>();
        body = &go->addComponent<engine::Rigidbody>();
        body->setUseGravity(false);
        body->setIsKinematic(true);
        go->addComponent<game::AppleFall>();
        crate = &go->addComponent<game::BreakableObject>();
        crate->hitPoints = 100;
    }
    bool appleFell() const { return body->useGravity(); }
};

}  // namespace

// A prop that is both a breakable and an apple: the player's and the NPCs' shots hit both in the
// scenery, blasts break the crate alone, and only the player's shots and mines reach breakables
// on their own layer.
TEST(DamageRouting, WhoTakesAHitDependsOnItsSourceAndTheLayer) {
    struct Case {
        const char* name;
        DamageKind kind;
        Layer layer;
        bool taken, appleFalls;
        float crateAfter;
    };
    const Case cases[] = {
        {"player's shot, scenery", DamageKind::PlayerShot, Layer::Scenery, true, true, 90},
        {"player's shot, breakable", DamageKind::PlayerShot, Layer::Breakable, true, false, 90},
        {"npc's shot, scenery", DamageKind::NpcShot, Layer::Scenery, true, true, 90},
        {"npc's melee, scenery", DamageKind::NpcMelee, Layer::Scenery, true, true, 90},
        {"npc's shot, breakable", DamageKind::NpcShot, Layer::Breakable, false, false, 100},
        {"mine, scenery", DamageKind::MineBlast, Layer::Scenery, true, false, 90},
        {"mine, breakable", DamageKind::MineBlast, Layer::Breakable, true, false, 90},
        {"barrel, scenery", DamageKind::BarrelBlast, Layer::Scenery, true, false, 90},
        {"barrel, breakable", DamageKind::BarrelBlast, Layer::Breakable, false, false, 100},
        {"player's shot, the player's layer", DamageKind::PlayerShot, Layer::Player, false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatWorld w;
        Prop prop(w, c.layer);
        EXPECT_EQ(game::routeDamage(*prop.go, {10, {0, 0, 1}, {0, 0, -5}, nullptr, c.kind}), c.taken);
        EXPECT_EQ(prop.appleFell(), c.appleFalls);
        EXPECT_FLOAT_EQ(prop.crate->hitPoints, c.crateAfter);
    }
}

// The NPC's body takes the hit before the body part; a body that removes its object outright
// ends the route, and nothing reads the gone object.
TEST(DamageRouting, TheBodyComesFirstAndARemovedObjectEndsTheRoute) {
    for (bool vanish : {false, true}) {
        SCOPED_TRACE(vanish ? "the body removes the object" : "the body stays");
        CombatWorld w;
        std::vector<std::string> log;
        engine::GameObject& npc = w.h.world().createObject("Npc");
        npc.setLayer(int(Layer::Npc));
        auto& part = npc.addComponent<Taker>();
        part.role = game::Receiver::NpcPart;
        part.name = "part";
        part.log = &log;
        auto& body = npc.addComponent<Taker>();
        body.name = "body";
        body.log = &log;
        body.vanish = vanish;
        EXPECT_TRUE(game::routeDamage(npc, {25, {0, 0, 0}, {0, 0, 0}, nullptr, DamageKind::NpcShot}));
        const std::vector<std::string> expected =
            vanish ? std::vector<std::string>{"body 25"} : std::vector<std::string>{"body 25", "part 25"};
        EXPECT_EQ(log, expected);
    }
}
