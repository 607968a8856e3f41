// The dog in the shipped town: for every start and its bomb site, with the player following it
// (walking the mesh towards it, a few metres behind), it reaches the bomb; it is never put back
// on its path where the player could see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "game/app/level_loader.h"
#include "game/explosives/bomb.h"
#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"
#include "game/npc/walking_route.h"
#include "game/pet/pet_manager.h"
#include "game/player/fps_player.h"
#include "tests/scenario/shell_scene.h"

namespace {

using engine::Vec3;

constexpr float kFeet = 0.95f;       // the player's position is its capsule's centre
constexpr float kPlayerSpeed = 5.5f;  // metres a second, a little under a sprint
constexpr float kBehind = 3;          // metres he keeps behind the dog

// The player's feet moved `step` metres along the walking route towards `to`, stopping
// kBehind short of it.
Vec3 followStep(engine::World& w, const Vec3& feet, const Vec3& to, float step) {
    std::vector<Vec3> route;
    if (!game::WalkingRoute(w, feet, to, route)) return feet;
    float length = 0;
    for (size_t i = 1; i < route.size(); ++i) length += glm::distance(route[i - 1], route[i]);
    float go = std::min(step, length - kBehind);
    if (go <= 0) return feet;
    Vec3 at = route[1];  // the mesh under him
    for (size_t i = 2; i < route.size() && go > 0; ++i) {
        const float leg = glm::distance(route[i - 1], route[i]);
        if (leg >= go) return route[i - 1] + (route[i] - route[i - 1]) * (go / leg);
        go -= leg;
        at = route[i];
    }
    return at;
}

TEST(PetInTown, TheDogReachesEveryBombSiteWithThePlayerFollowingIt) {
    scenario::ShellScene s{scenario::briefingSeen};
    ASSERT_TRUE(s.loaded);
    game::LevelLoader::Instance()->StartGame(false);
    s.h.step(1);
    auto* lm = s.world().findComponent<game::LevelManager>();
    auto* pets = s.world().findComponent<game::PetManager>();
    ASSERT_TRUE(lm && pets);
    // The town without its dangers: no waves, no traffic, nothing that hurts.
    lm->bombApproachWaveDistance = 0;
    for (game::SpawnTrigger* t : s.world().findComponents<game::SpawnTrigger>()) t->gameObject().setActive(false);
    if (engine::GameObject* traffic = s.world().find("Moving Scenery")) traffic->setActive(false);
    s.h.stepSeconds(scenario::kMissionStartUp);
    lm->stopRoutine(lm->bombTimerCo);  // four walks take longer than one countdown
    game::FPSPlayer* player = lm->player.get();
    game::Bomb* bomb = lm->bomb.get();
    ASSERT_TRUE(player && bomb);
    player->invulnerable = true;
    std::string log;
    for (size_t i = 0; i < lm->playerSpawnPoints.size(); ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const Vec3 start = lm->playerSpawnPoints[i]->position(), site = lm->bombSpawnPoints[i]->position();
        bomb->transform().setPosition(site);
        player->transform().setPosition(start + Vec3(0, kFeet, 0));
        player->component<engine::Rigidbody>()->setVelocity({0, 0, 0});
        s.h.step(2);
        pets->BeginGuidance();
        Vec3 feet = start;
        const float began = float(s.world().clock().time);
        for (int f = 0; f < 60 * 150 && !pets->petReachedTarget; ++f) {
            if (engine::GameObject* pet = pets->pet.get())
                feet = followStep(s.world(), feet, pet->transform().position(), kPlayerSpeed / 60);
            player->transform().setPosition(feet + Vec3(0, kFeet, 0));
            player->component<engine::Rigidbody>()->setVelocity({0, 0, 0});
            const int putBack = pets->petPutBack;
            const Vec3 before = pets->pet ? pets->pet->transform().position() : Vec3(0.f);
            s.h.step(1);
            if (pets->petPutBack != putBack) {
                // Put back: neither where it stood nor where it went could the player see it.
                EXPECT_FALSE(pets->PlayerCanSee(before));
                EXPECT_FALSE(pets->PlayerCanSee(pets->pet->transform().position()));
            }
        }
        EXPECT_TRUE(pets->petReachedTarget) << "the dog stopped at " << pets->pet->transform().position().x << ", "
                                            << pets->pet->transform().position().z;
        log += "pair " + std::to_string(i) + ": " + std::to_string(float(s.world().clock().time) - began) + " s, repaths " +
               std::to_string(pets->petRepaths) + ", put back " + std::to_string(pets->petPutBack) + "\n";
    }
    std::printf("%s", log.c_str());
}

}  // namespace
