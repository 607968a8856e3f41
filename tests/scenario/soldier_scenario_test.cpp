// A soldier of the shipped templates on patrol behind a wall with one window: it hears the
// player's shot, comes to the window, turns and fires bursts at him, loses him when he steps
// behind the wall, searches and gives up; then a headshot through the window kills it, and its
// dead body plays the headshot death.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/legacy_animation.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/scenery/waypoint_group.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/scenario/game_scene.h"

namespace {

using engine::Vec3;

// North of the wall (z > 0) the player; south of it the patrol. The window is 3 m wide, from
// 1 m to 2.6 m above the ground; the sill is too high to climb, so the two sides do not meet.
const char* kArena = R"({"settings": {"navigation": {"agentRadius": 0.4, "cellSize": 0.3}}, "objects": [
    {"name": "Sun", "rotation": [50, 35, 0], "components": [{"type": "Light", "lightType": 0}]},
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 60]}]},
    {"name": "Wall West", "position": [-20.75, 2, 0], "components": [{"type": "BoxCollider", "size": [38.5, 4, 0.4]}]},
    {"name": "Wall East", "position": [20.75, 2, 0], "components": [{"type": "BoxCollider", "size": [38.5, 4, 0.4]}]},
    {"name": "Sill", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [3, 1, 0.4]}]},
    {"name": "Lintel", "position": [0, 3.3, 0], "components": [{"type": "BoxCollider", "size": [3, 1.4, 0.4]}]},
    {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
    {"template": "Templates/NPC/PatrolSoldier", "name": "Patrol", "position": [-30, 0, -16]},
    {"template": "Templates/Player/Player", "name": "Player", "position": [0, 0, 3], "rotation": [0, 180, 0]}
]})";

struct Arena : scenario::GameScene {
    game::AI* soldier = nullptr;
    game::NPCAttack* gun = nullptr;
    game::FPSPlayer* player = nullptr;
    game::FPSRigidBodyWalker* walker = nullptr;
    int headshots = 0, deaths = 0, playerHits = 0;

    Arena() {
        engine::Random::seed(12345);  // the same run whatever ran before it in this program
        auto r = h.loadJson(kArena, "soldier_arena.json");
        if (!r.ok) throw std::runtime_error(r.message());
        soldier = h.find<game::AI>("Patrol/Soldier");
        gun = soldier->NPCAttackComponent.get();
        player = h.world().find("FPS Player")->component<game::FPSPlayer>();
        walker = player->FPSWalkerComponent.get();
        player->hitPoints = 1000;  // the test's player outlasts one soldier whatever it hits
        player->HeadshotDelivered.subscribe([this](game::AI* a) { headshots += a == soldier; });
        player->PlayerDamaged.subscribe([this](game::FPSPlayer*) { ++playerHits; });
        soldier->Died.subscribe([this](game::AI*) { ++deaths; });
    }
    float now() { return float(h.world().clock().time); }
    template <class F>
    bool stepUntil(float seconds, F done) {
        for (int i = 0; i < int(seconds * 60) + 1 && !done(); ++i) h.step(1);
        return done();
    }
    Vec3 playerPos() { return player->transform().position(); }
    bool engaged() { return h.world().scheduler().isRunning(soldier->attackRoutine()); }
    float toPlayer() { return engine::math::distance(soldier->transform().position(), playerPos()); }

    // Strafes with A or D (the player faces -z: A goes to +x) until x passes `x`.
    void strafeTo(float x) {
        const char* key = x > playerPos().x ? "A" : "D";
        input().queueKey(key, true);
        for (int i = 0; i < 600 && std::fabs(playerPos().x - x) > 0.3f && (x > playerPos().x) == (key[0] == 'A'); ++i)
            h.step(1);
        input().queueKey(key, false);
        h.stepSeconds(0.3f);
    }
    // Steps until the soldier, engaged and seeing the player, stands in a shot cycle.
    bool stepUntilEngagedAndStill(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            h.step(1);
            if (engaged() && soldier->targetVisible && !soldier->attackFinished) return true;
        }
        return false;
    }
};

TEST(SoldierScenario, PatrolsHearsTurnsFiresLosesSearchesGivesUpAndDiesOfAHeadshot) {
    Arena a;
    engine::test::HeadlessWorld& h = a.h;
    h.step(1);
    ASSERT_FALSE(h.log().contains("NPC can't find Navmesh"));

    // 1. On patrol: it walks its route and does not see the player behind the wall.
    auto* route = h.find<game::WaypointGroup>("Patrol/Route");
    std::vector<const engine::Transform*> headedFor{a.soldier->curWayPoint.get()};
    ASSERT_TRUE(a.soldier->curWayPoint);
    for (int i = 0; i < 60 * 30 && !(headedFor.size() >= 3 && a.toPlayer() < 24); ++i) {
        h.step(1);
        if (a.soldier->curWayPoint.get() != headedFor.back()) headedFor.push_back(a.soldier->curWayPoint.get());
        ASSERT_FALSE(a.engaged()) << "saw the player through the wall at " << a.now();
    }
    ASSERT_GE(headedFor.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(route->IndexOf(headedFor[i]), int(i) + 1);
    ASSERT_LT(a.toPlayer(), a.soldier->combat.listenRange);

    // 2. The player fires at the wall: the soldier hears it and comes for him.
    a.fireOnce();
    ASSERT_TRUE(a.stepUntil(0.35f, [&] { return a.engaged(); }));
    EXPECT_TRUE(a.soldier->heardPlayer);
    EXPECT_TRUE(a.soldier->alertTaunt);  // its alert cry
    EXPECT_EQ(a.soldier->target.get(), &a.player->transform());

    // 3. It reaches the window's line of sight, turns to the player and fires bursts.
    bool turned = false;
    float aimError = -1;
    std::vector<int> bursts;
    int inBurst = 0, shots = a.gun->totalShots;
    for (int i = 0; i < 60 * 12 && bursts.size() < 3; ++i) {
        h.step(1);
        turned = turned || a.soldier->turning;
        if (a.gun->totalShots != shots && aimError < 0) {
            Vec3 flat = a.playerPos() - a.soldier->transform().position();
            flat.y = 0;
            aimError = engine::math::angle(flat, a.soldier->transform().forward());
        }
        if (a.gun->totalShots != shots) ++inBurst;
        shots = a.gun->totalShots;
        if (a.gun->doneShooting && inBurst > 0) {
            bursts.push_back(inBurst);
            inBurst = 0;
        }
    }
    ASSERT_EQ(bursts.size(), 3u) << "no fire at the player";
    EXPECT_TRUE(turned);
    EXPECT_LT(aimError, a.soldier->combat.shootAngle + 1);  // facing him when it fired
    for (int b : bursts) EXPECT_GE(b, a.gun->burstShots);
    EXPECT_GT(a.playerHits, 0);
    EXPECT_TRUE(a.soldier->targetVisible);

    // 4. The player steps east behind the wall: the soldier runs after him where he was, for 6 s
    // after it last saw him, then gives up.
    a.strafeTo(10);
    bool searched = false;
    for (int i = 0; i < 60 * 25 && a.engaged(); ++i) {
        h.step(1);
        searched = searched || (!a.soldier->targetVisible && a.soldier->speedAmt == a.soldier->movement.runSpeed);
    }
    ASSERT_FALSE(a.engaged()) << "still searching";
    EXPECT_TRUE(searched);
    EXPECT_GE(a.now(), a.soldier->timeout);  // its search ran out
    EXPECT_LT(a.now() - a.soldier->timeout, 0.35f);
    EXPECT_FALSE(a.soldier->target);
    EXPECT_FALSE(a.soldier->heardPlayer);
    EXPECT_FALSE(a.soldier->alertTaunt);
    h.stepSeconds(2.5f);
    EXPECT_GT(a.soldier->stepInterval, 0);  // back on its way

    // 5. Back at the window he fires again: it comes back, stands to shoot, and takes one shot to
    // the head.
    a.strafeTo(0);
    a.fireOnce();
    ASSERT_TRUE(a.stepUntilEngagedAndStill(25)) << "never engaged again";
    // The soldier's object goes at the end of the frame that kills it: hold it by handles.
    engine::Handle<engine::GameObject> head(h.find("Patrol/Soldier/Model/Hips/Torso/Head"));
    ASSERT_TRUE(head);
    a.input().queueKey("Z", true);  // through the sights
    h.stepSeconds(0.5f);
    engine::Handle<game::CharacterDamage> cd(a.soldier->CharacterDamageComponent);
    for (int attempt = 0; attempt < 4 && cd && cd->hitPoints > 0; ++attempt) {
        a.aimAt(head->transform().position() + Vec3(0, 0.03f, 0));
        a.fireOnce();
    }
    a.input().queueKey("Z", false);
    ASSERT_EQ(a.deaths, 1);
    EXPECT_EQ(a.headshots, 1);
    h.step(2);
    EXPECT_FALSE(h.find("Patrol/Soldier"));
    engine::GameObject* body = h.world().find("Soldier Dead");
    ASSERT_NE(body, nullptr);
    auto* anim = body->component<engine::LegacyAnimation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying("DeathHeadshot"));
    EXPECT_FALSE(anim->isPlaying("DeathSimple"));
    h.stepSeconds(1);
    auto* hips = body->transform().find("Model/Hips");
    EXPECT_LT(hips->localPosition().y, 0.3f);  // on the ground
    EXPECT_FALSE(h.log().contains("error"));
}

}  // namespace
