// The pet companion: its set-off 2 s into the mission, waiting for a player who falls behind
// and running on when he comes back, arrival at the bomb, its marker, its template, and that it
// takes no part in any fight.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/platform/minimap.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "game/explosives/bomb.h"
#include "game/npc/body_joint.h"
#include "game/pet/pet_controller.h"
#include "game/pet/pet_manager.h"
#include "game/scenery/waypoint_group.h"
#include "tests/game/npc/npc_fixture.h"

using namespace npc_test;

namespace {

const engine::Color kPetColour{0.2f, 0.9f, 1, 1};

// The arena with the player at the origin, a bomb 30 m ahead (its body 0.3 m up), the minimap
// and the pet manager (the pet waits 10 m from the player and has arrived within 4 m).
struct PetWorld : NpcWorld {
    game::PetManager* manager = nullptr;
    Vec3 bombAt{0, 0, 30};

    explicit PetWorld(bool withBomb = true) {
        arena();
        spawnPlayer({0, 0, 0});
        std::string objects = R"({"objects": [
            {"name": "MiniMap", "components": [{"type": "Minimap"}]},
            {"name": "Pet Manager", "components": [{"type": "PetManager", "petPrefab": "Templates/Pet/Pet",
              "stopDistanceFromPlayer": 10, "stopDistanceBeforeTarget": 4, "petIcon": "Pictures/Minimap/Pet",
              "petIconClr": [0.2, 0.9, 1, 1]}]})";
        if (withBomb)
            objects += R"(, {"name": "Bomb", "position": [0, 0, 30], "components": [{"type": "Bomb", "body": "Bomb/Body"}],
              "children": [{"name": "Body", "position": [0, 0.3, 0]}]})";
        auto r = h.loadJson(objects + "]}", "pet_world.json");
        if (!r.ok) throw std::runtime_error(r.message());
        manager = h.find<game::PetManager>("Pet Manager");
    }
    engine::GameObject& pet() { return *manager->pet; }
    game::AI& petAI() { return *pet().component<game::AI>(); }
    Vec3 petAt() { return pet().transform().position(); }
    Vec3 bombBody() { return bombAt + Vec3(0, 0.3f, 0); }
    // The player's body at ground point `feet`.
    void putPlayer(Vec3 feet) { playerBody().setPosition(feet + Vec3(0, 0.95f, 0)); }
    // Puts the player `back` metres behind the pet (towards -z) and a wall `wallBack` metres
    // behind it, `width` wide, between them.
    engine::GameObject& behindAWall(float back, float wallBack, float width) {
        const Vec3 at = petAt();
        putPlayer(Vec3(at.x, 0, at.z - back));
        engine::GameObject& wall = h.world().createObject("Wall");
        wall.transform().setPosition({at.x, 1.5f, at.z - wallBack});
        wall.addComponent<engine::BoxCollider>().setSize({width, 3, 0.4f});
        return wall;
    }
    // Steps `seconds` with the player trailing the pet by a metre and a half.
    void stepAlongside(float seconds) {
        if (!manager->pet) h.step(1);  // the pet comes on the manager's first frame
        for (int i = 0; i < int(seconds / h.frameTime()); ++i) {
            Vec3 ahead = bombAt - petAt();
            ahead.y = 0;
            putPlayer(petAt() - (glm::length(ahead) > 0.01f ? glm::normalize(ahead) : Vec3(0, 0, 1)) * 1.5f);
            h.step(1);
        }
    }
};

TEST(Pet, SetsOffTwoSecondsInAndStopsShortOfTheBomb) {
    PetWorld w;
    w.h.step(1);
    ASSERT_TRUE(w.manager->pet);
    const Vec3 spawn = w.petAt();
    EXPECT_LT(glm::length(Vec3(spawn.x, 0, spawn.z)), 0.1f);  // at the player's feet
    w.stepAlongside(1.8f);
    EXPECT_LT(engine::math::distance(w.petAt(), spawn), 0.1f);  // sitting
    EXPECT_FALSE(w.petAI().orderedMove);
    EXPECT_EQ(w.petAI().AnimatorComponent->currentState(), "Sit");
    w.stepAlongside(0.6f);  // the order at 2 s, the watch's next tick
    EXPECT_TRUE(w.petAI().orderedMove);
    EXPECT_EQ(w.petAI().startPosition, w.bombBody());
    w.stepAlongside(0.3f);
    EXPECT_GT(engine::math::distance(w.petAt(), spawn), 0.5f);
    EXPECT_EQ(w.petAI().AnimatorComponent->currentState(), "Run");
    EXPECT_FALSE(w.manager->petStopped);
    for (int i = 0; i < 16 && !w.manager->petReachedTarget; ++i) w.stepAlongside(0.5f);
    ASSERT_TRUE(w.manager->petReachedTarget);
    EXPECT_LE(engine::math::distance(w.petAt(), w.bombBody()), 4.f);
    EXPECT_FALSE(w.manager->petStopped);
    // It stays there, sitting.
    const Vec3 arrived = w.petAt();
    w.h.stepSeconds(2);
    EXPECT_LT(engine::math::distance(w.petAt(), arrived), 1.5f);
    EXPECT_FALSE(w.petAI().orderedMove);
    EXPECT_EQ(w.petAI().AnimatorComponent->currentState(), "Sit");
}

TEST(Pet, WaitsForAPlayerWhoFallsBehindAndRunsOnWhenHeComesBack) {
    PetWorld w;
    w.stepAlongside(3);
    ASSERT_TRUE(w.petAI().orderedMove);
    // The player stays 12 m back: within half a second the pet halts where it is.
    w.putPlayer(w.petAt() - Vec3(0, 0, 12));
    const float left = w.now();
    ASSERT_TRUE(w.stepUntil(0.55f, [&] { return w.manager->petStopped; }));
    EXPECT_LE(w.now() - left, 0.5f + w.h.frameTime());
    EXPECT_FALSE(w.petAI().orderedMove);
    w.h.stepSeconds(0.6f);
    const Vec3 waiting = w.petAt();
    w.h.stepSeconds(2);
    EXPECT_LT(engine::math::distance(w.petAt(), waiting), 0.3f);
    EXPECT_EQ(w.petAI().AnimatorComponent->currentState(), "Sit");
    EXPECT_FALSE(w.manager->petReachedTarget);
    // He comes within 10 m again: it runs on to the bomb, with him behind it.
    w.putPlayer(w.petAt() - Vec3(0, 0, 6));
    ASSERT_TRUE(w.stepUntil(0.55f, [&] { return !w.manager->petStopped; }));
    w.stepAlongside(1);
    EXPECT_TRUE(w.petAI().orderedMove);
    EXPECT_GT(engine::math::distance(w.petAt(), waiting), 3.f);
    for (int i = 0; i < 16 && !w.manager->petReachedTarget; ++i) w.stepAlongside(0.5f);
    EXPECT_TRUE(w.manager->petReachedTarget);
}

// A wall comes between them, with the player 7 m back (nearer than the waiting distance): after
// a second out of its sight the pet turns back and runs to him; once it sees him again it leads
// on. It never waits where it cannot see him.
TEST(Pet, TurnsBackForAPlayerItLostSightOfAndLeadsOnWhenItSeesHim) {
    PetWorld w;
    w.stepAlongside(3);
    ASSERT_TRUE(w.petAI().orderedMove);
    engine::GameObject& wall = w.behindAWall(7, 2.5f, 8);
    w.h.step(1);
    ASSERT_FALSE(w.manager->PlayerCanSee(w.petAt()));
    ASSERT_TRUE(w.stepUntil(2, [&] { return w.manager->petReturning; }));
    EXPECT_FALSE(w.manager->petStopped);
    w.h.stepSeconds(0.6f);
    EXPECT_LT(engine::math::distance(w.petAI().startPosition, w.playerBody().position()), 0.01f) << "running to him";
    // The wall goes: it sees him, 7 m off, and leads on to the bomb.
    w.h.world().destroy(wall);
    ASSERT_TRUE(w.stepUntil(1, [&] { return !w.manager->petReturning; }));
    w.h.stepSeconds(0.6f);
    EXPECT_EQ(w.petAI().startPosition, w.bombBody());
}

// A pet that gets nowhere (held in place) plans its path afresh after 2 s, and 2 s later, where
// the player cannot see it, is put a few metres further along its path, out of his sight too.
TEST(Pet, AStuckPetRepathsThenIsPutOnAlongItsPathOutOfThePlayersSight) {
    PetWorld w;
    w.stepAlongside(2.5f);
    ASSERT_TRUE(w.petAI().orderedMove);
    // The player 6 m back behind a wall (seen by neither), the pet held where it stands.
    const Vec3 held = w.petAt();
    w.behindAWall(6, 2, 40);
    w.manager->lostSightTime = 100;  // it does not turn back: this is about being stuck
    bool putBack = false;
    Vec3 landed{0.f};
    for (int i = 0; i < 60 * 6 && !putBack; ++i) {
        if (w.manager->petPutBack == 0) w.pet().transform().setPosition(held);
        w.h.step(1);
        if (w.manager->petPutBack > 0) {
            putBack = true;
            landed = w.petAt();
        }
    }
    EXPECT_EQ(w.manager->petRepaths, 1);
    ASSERT_TRUE(putBack);
    EXPECT_GT(landed.z, held.z + 2.5f) << "further along, towards the bomb";
    EXPECT_FALSE(w.manager->PlayerCanSee(landed));
}

// A player already far away at the first check halts the pet, but the first order still sends
// it off at 2 s; counted as waiting, it is not stopped again and runs all the way. Arriving
// ends the guidance although the player is still far behind, for good.
TEST(Pet, ArrivalEndsTheGuidanceEvenWithThePlayerFarBehind) {
    PetWorld w;
    w.h.step(1);
    w.putPlayer({20, 0, -20});
    w.h.stepSeconds(0.6f);
    EXPECT_TRUE(w.manager->petStopped);
    w.h.stepSeconds(1.8f);
    EXPECT_TRUE(w.petAI().orderedMove);
    ASSERT_TRUE(w.stepUntil(8, [&] { return w.manager->petReachedTarget; }));
    EXPECT_TRUE(w.manager->petStopped);
    // The player comes close: no new order, the pet stays.
    w.putPlayer(w.petAt() - Vec3(0, 0, 3));
    w.h.stepSeconds(2);
    EXPECT_FALSE(w.petAI().orderedMove);
    EXPECT_LE(engine::math::distance(w.petAt(), w.bombBody()), 4.f);
}

TEST(Pet, IsMarkedOnTheMinimapAndEndsItsChecksWhenDestroyed) {
    PetWorld w;
    w.h.step(1);
    engine::MinimapItem* item = w.manager->miniMapPetItem.get();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->desc.target.get(), &w.pet().transform());
    EXPECT_FLOAT_EQ(item->desc.size, 20);
    EXPECT_FLOAT_EQ(item->offscreenSize, 20);
    EXPECT_EQ(item->desc.color, kPetColour);
    EXPECT_TRUE(item->desc.icon);
    EXPECT_EQ(item->desc.effect, engine::MinimapEffect::None);
    w.h.world().destroy(w.pet());
    w.h.stepSeconds(1.5f);
    EXPECT_FALSE(w.manager->pet);
    EXPECT_FALSE(w.manager->petStopped);
}

TEST(Pet, NoBombNoPet) {
    PetWorld w(false);
    w.h.step(2);
    EXPECT_FALSE(w.manager->pet);
    EXPECT_TRUE(w.h.log().contains("PetManager: no pet in this scene (no bomb)"));
}

// The pet is an NPC, but not one that fights: were it like any other, enemies would shoot at it
// whenever it is nearer than the player, and it would go for them without a weapon. It takes
// no part at all.
TEST(Pet, IsNeverATargetAndNeverEngages) {
    for (int faction : {2, 3}) {
        SCOPED_TRACE(faction);
        NpcWorld w;
        w.arena();
        w.spawnPlayer({0, 0, -25});  // out of the enemy's range
        std::string err;
        auto t = engine::Resources::load<engine::Template>("Templates/Pet/Pet", &err);
        ASSERT_TRUE(t) << err;
        game::AI& pet = *engine::instantiate(*t, {0, 0, 5}, engine::Quat(1, 0, 0, 0)).component<game::AI>();
        game::AI& enemy = w.spawnNpc({4, 0, 5}, "\"factionNum\": " + std::to_string(faction), -90);
        w.h.stepSeconds(3);
        EXPECT_FALSE(enemy.target);
        EXPECT_FALSE(enemy.attackRoutine());
        EXPECT_FALSE(pet.target);
        EXPECT_FALSE(pet.attackRoutine());
        EXPECT_LT(engine::math::distance(pet.transform().position(), {0, 0, 5}), 0.3f);  // sits where it was put
        // Asked directly, the registry gives neither of them the other.
        w.registry->FindClosestTarget(&pet.gameObject(), &pet, pet.transform().position(), 20, game::Faction::Friendly);
        w.registry->FindClosestTarget(&enemy.gameObject(), &enemy, enemy.transform().position(), 20, enemy.role.factionNum);
        EXPECT_FALSE(pet.target);
        EXPECT_FALSE(enemy.target);
    }
}

TEST(PetTemplate, IsASittingRunningNonCombatantWithItsOwnSounds) {
    PetWorld w;
    w.h.step(1);
    engine::GameObject& pet = w.pet();
    game::AI& ai = w.petAI();
    auto* controller = pet.component<game::PetController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->petAI.get(), &ai);
    EXPECT_EQ(controller->petNavAgent.get(), ai.agent.get());
    EXPECT_TRUE(controller->barkSound);
    EXPECT_TRUE(ai.role.nonCombatant && ai.route.standWatch && ai.route.leadPlayer);
    EXPECT_FALSE(ai.route.waypointGroup);
    EXPECT_FALSE(ai.NPCAttackComponent);
    EXPECT_FALSE(ai.CharacterDamageComponent);
    EXPECT_TRUE(pet.componentsInChildren<engine::Collider>(true).empty());  // never in the player's way
    EXPECT_EQ(ai.body.footSteps.size(), 3u);
    EXPECT_GT(ai.movement.runSpeed, 7.5f);  // ahead of a sprinting player
    engine::Animator& animator = *ai.AnimatorComponent;
    auto* clips = animator.component<engine::LegacyAnimation>();
    for (const std::string& state : animator.parameterStates) EXPECT_NE(clips->state(state), nullptr) << state;
    // Sitting brings the body down, haunches first; running swings the legs.
    auto* body = pet.transform().find("Model/Body")->gameObject().component<game::BodyJoint>();
    auto* frontLeg = pet.transform().find("Model/Body/Leg FL")->gameObject().component<game::BodyJoint>();
    w.h.stepSeconds(1);
    EXPECT_LT(body->Height(), 0.32f);
    EXPECT_LT(body->pitch, -20);
    w.stepAlongside(2);
    ASSERT_EQ(animator.currentState(), "Run");
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 30; ++i) {
        w.stepAlongside(w.h.frameTime());
        low = std::min(low, frontLeg->pitch);
        high = std::max(high, frontLeg->pitch);
    }
    EXPECT_GT(high - low, 50);
    EXPECT_GT(body->Height(), 0.35f);
    // The bark comes when it stops.
    w.putPlayer(w.petAt() - Vec3(0, 0, 15));
    ASSERT_TRUE(w.stepUntil(0.6f, [&] { return w.manager->petStopped; }));
    EXPECT_TRUE(ai.vocalFx->isPlaying());
}

}  // namespace
