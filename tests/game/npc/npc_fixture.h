#pragma once
// NPC tests: a flat arena with a baked navigation mesh, the "NPC Manager" with its registry,
// the shipped player template, and test NPCs made from a small template whose AI fields each
// test sets (the AI's defaults otherwise).
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/game_types.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "tests/support/headless.h"

namespace npc_test {

using engine::Vec3;

inline void kSpawned(game::AI& ai) { ai.spawned = true; }

struct NpcWorld {
    engine::test::HeadlessWorld h;
    std::string previousRoot = engine::Resources::dataRoot();
    game::NPCRegistry* registry = nullptr;
    game::FPSPlayer* player = nullptr;

    NpcWorld() {
        game::registerGameTypes();
        engine::Resources::setDataRoot(TD_SOURCE_DIR "/data");
        h.world().makeCurrent();
        h.world().system<engine::Input>();
    }
    ~NpcWorld() { engine::Resources::setDataRoot(previousRoot); }

    // A 60 m square floor (top at y = 0) baked for navigation, the NPC Manager, and `objects`
    // (more scene objects, JSON, comma first).
    void arena(const std::string& objects = "", bool navigation = true) {
        std::string text = std::string(R"({)") +
                           (navigation ? R"("settings": {"navigation": {"agentRadius": 0.4, "cellSize": 0.3}},)" : "") +
                           R"("objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]})" +
                           objects + "]}";
        auto r = h.loadJson(text, "npc_arena.json");
        if (!r.ok) throw std::runtime_error(r.message());
        registry = h.world().find("NPC Manager")->component<game::NPCRegistry>();
    }

    // The shipped player, feet at `feet`, looking along +z.
    game::FPSPlayer& spawnPlayer(Vec3 feet = {0, 0, 0}) {
        std::string err;
        auto t = engine::Resources::load<engine::Template>("Templates/Player/Player", &err);
        if (!t) throw std::runtime_error(err);
        engine::instantiate(*t, feet, engine::Quat(1, 0, 0, 0));
        player = h.world().find("FPS Player")->component<game::FPSPlayer>();
        return *player;
    }
    game::FPSRigidBodyWalker& walker() { return *player->FPSWalkerComponent; }
    engine::Transform& playerBody() { return player->transform(); }

    // A test NPC: feet at `feet`, facing `yaw` degrees (0 is +z). `aiFields` are extra JSON
    // members of its AI ("factionNum": 2, ...); `attackFields` of its NPCAttack. `prepare` runs
    // before the NPC is enabled (kSpawned: it starts no behaviour, as if a spawner had made it).
    game::AI& spawnNpc(Vec3 feet, const std::string& aiFields = "", float yaw = 0, const std::string& attackFields = "",
                       const std::function<void(game::AI&)>& prepare = {}, const std::string& name = "Npc") {
        std::string text = R"({"name": ")" + name + R"(", "layer": 13, "tag": "Flesh", "active": false, "components": [
            {"type": "AI", "eyeHeight": 1.6)" +
                           (aiFields.empty() ? "" : ", " + aiFields) + R"(},
            {"type": "NavMeshAgent", "radius": 0.4, "height": 1.8},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "NPCAttack", "burstShots": 0, "randomShots": 0)" +
                           (attackFields.empty() ? "" : ", " + attackFields) + R"(},
            {"type": "AudioSource", "playOnCreate": false, "spatialBlend": 1},
            {"type": "Animator"},
            {"type": "CharacterDamage", "AIComponent": ".", "hitPoints": 100},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}],
          "children": [
            {"name": "Head", "layer": 13, "tag": "Flesh", "position": [0, 1.65, 0], "components": [
              {"type": "SphereCollider", "radius": 0.15},
              {"type": "LocationDamage", "AIComponent": ".", "damageMultiplier": 2, "headShot": "Sounds/Combat/Headshot"}]}]})";
        engine::LoadResult r;
        auto t = h.templateFromJson(text, "npc_test_template.json", &r);
        if (!t) throw std::runtime_error(r.message());
        engine::GameObject& go = engine::instantiate(*t, feet, engine::math::euler(0, yaw, 0));
        game::AI& ai = *go.component<game::AI>();
        if (prepare) prepare(ai);
        go.setActive(true);
        return ai;
    }

    float now() { return float(h.world().clock().time); }
    // Steps frames until `done` or `seconds` pass; true when done.
    template <class F>
    bool stepUntil(float seconds, F done) {
        const int frames = int(seconds / h.frameTime()) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            h.step(1);
        }
        return done();
    }
};

}  // namespace npc_test
