// The damage routing: which receivers of a hit object take a hit, by the hit's source and the
// object's layer, and that a receiver may remove the object in the middle of a route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/damage/damage.h"
#include "game/props/apple_fall.h"
#include "game/props/breakable_object.h"
#include "game/rules/rules.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;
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
