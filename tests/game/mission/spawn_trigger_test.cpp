// Spawn triggers: the player's collider fires one once and uses it up; any other collider does
// neither; every trigger shares one announcement.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "game/mission/spawn_trigger.h"
#include "tests/scenario/game_scene.h"

namespace {

// Colliders are moved by hand into two trigger boxes, with a few frames stepped after each move so
// physics can report the overlap. Trigger A covers x and z from -2 to 2, Trigger B the same around
// z = 20; the crate and the runner start clear of both.
TEST(SpawnTrigger, ThePlayerFiresItOnceAndUsesItUpWhileOtherCollidersDoNeither) {
    scenario::GameScene s;
    auto r = s.h.loadJson(R"({"objects": [
        {"name": "Trigger A", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "SpawnTrigger"}]},
        {"name": "Trigger B", "position": [0, 1, 20], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "SpawnTrigger"}]},
        {"name": "Crate", "position": [10, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "isKinematic": true}]},
        {"name": "Runner", "tag": "Player", "position": [-10, 1, 0], "components": [
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}, {"type": "Rigidbody", "isKinematic": true}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    std::vector<game::SpawnTrigger*> fired;
    // The event is shared by all triggers and outlives this test, while the handler writes to a
    // local vector, hence the unsubscribe at the end.
    auto token = game::SpawnTrigger::Triggered.subscribe([&](game::SpawnTrigger* t) { fired.push_back(t); });
    engine::GameObject* a = s.h.find("Trigger A");
    engine::GameObject* crate = s.h.find("Crate");
    engine::GameObject* runner = s.h.find("Runner");
    s.h.step(2);

    // The crate sits in the middle of Trigger A and lacks the Player tag, so the trigger must stay
    // both silent and active.
    crate->transform().setPosition({0, 1, 0});
    s.h.step(3);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(a->activeSelf());

    runner->transform().setPosition({0.5f, 1, 0});
    s.h.step(3);
    ASSERT_EQ(fired.size(), 1u);
    // The event carries the trigger that fired, which lets one subscription tell A from B.
    EXPECT_EQ(fired[0], a->component<game::SpawnTrigger>());
    EXPECT_FALSE(a->activeSelf());

    // Out and back in: used up. Another trigger still fires.
    runner->transform().setPosition({-10, 1, 0});
    s.h.step(3);
    runner->transform().setPosition({0, 1, 0});
    s.h.step(3);
    EXPECT_EQ(fired.size(), 1u);
    runner->transform().setPosition({0, 1, 20});
    s.h.step(3);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], s.h.find("Trigger B")->component<game::SpawnTrigger>());
    game::SpawnTrigger::Triggered.unsubscribe(token);
}

}  // namespace
