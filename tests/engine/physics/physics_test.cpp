// Contracts of the physics layer that the game relies on: triggers, queries, layers, ignored
// pairs, forces and the collider lifecycle. Each test builds a small scene in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

using namespace engine;

namespace {

struct Scene {
    World w;
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(w.clock().fixedDeltaTime);
    }
    GameObject& object(const std::string& name, Vec3 pos, int layer = 0, std::string tag = "Untagged") {
        GameObject& go = w.createObject(name);
        go.setLayer(layer);
        go.setTag(std::move(tag));
        go.transform().setPosition(pos);
        return go;
    }
    BoxCollider& box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
        GameObject& go = object(name, pos, layer);
        auto& b = go.addComponent<BoxCollider>();
        b.setSize(size);
        b.setIsTrigger(trigger);
        return b;
    }
    SphereCollider& sphere(const std::string& name, Vec3 pos, float r, int layer = 0) {
        GameObject& go = object(name, pos, layer);
        auto& s = go.addComponent<SphereCollider>();
        s.setRadius(r);
        return s;
    }
    Rigidbody& body(GameObject& go, bool kinematic = false, bool gravity = true) {
        auto& rb = go.addComponent<Rigidbody>();
        rb.setIsKinematic(kinematic);
        rb.setUseGravity(gravity);
        return rb;
    }
};

// Records trigger callbacks as "enter:<other tag>" / "leave:<other tag>".
struct TriggerLog : Component {
    std::vector<std::string> events;
    void onTriggerEnter(Collider& other) override { events.push_back("enter:" + other.gameObject().tag()); }
    void onTriggerLeave(Collider& other) override { events.push_back("leave:" + other.gameObject().tag()); }
};

using Events = std::vector<std::string>;

}  // namespace

// A body moving into and out of a trigger volume: one enter and one leave on both objects,
// each naming the other collider's tag; for a kinematic body moved by its transform and a
// dynamic body moved by its velocity.
TEST(PhysicsTriggers, EnterAndLeaveReachBothObjectsOncePerContact) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        Scene s;
        BoxCollider& zone = s.box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zone.gameObject().setTag("Zone");
        auto& zoneLog = zone.gameObject().addComponent<TriggerLog>();
        GameObject& player = s.object("Player", {-5, 0, 0}, 11, "Player");
        player.addComponent<CapsuleCollider>().setRadius(0.4f);
        auto& playerLog = player.addComponent<TriggerLog>();
        Rigidbody& rb = s.body(player, kinematic, false);

        auto moveTo = [&](float x) {
            if (kinematic) {
                player.transform().setPosition({x, 0, 0});
                s.step();
            } else {
                rb.setVelocity({(x - player.transform().position().x) / s.w.clock().fixedDeltaTime, 0, 0});
                s.step();
                rb.setVelocity({0, 0, 0});
            }
        };
        s.step();
        EXPECT_TRUE(zoneLog.events.empty());
        moveTo(-0.5f);
        s.step(3);  // staying inside reports nothing more
        EXPECT_EQ(zoneLog.events, Events({"enter:Player"}));
        EXPECT_EQ(playerLog.events, Events({"enter:Zone"}));
        moveTo(0.5f);
        moveTo(6.f);
        s.step(2);
        EXPECT_EQ(zoneLog.events, Events({"enter:Player", "leave:Player"}));
        EXPECT_EQ(playerLog.events, Events({"enter:Zone", "leave:Zone"}));
    }
}

// Disabling or destroying a collider inside a volume reports the leave at once; enabling it
// again inside reports a new enter after the next step.
TEST(PhysicsTriggers, DisableOrDestroyInsideReportsLeave) {
    Scene s;
    BoxCollider& zone = s.box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto& zoneLog = zone.gameObject().addComponent<TriggerLog>();
    GameObject& player = s.object("Player", {0, 0, 0}, 11, "Player");
    auto& capsule = player.addComponent<CapsuleCollider>();
    s.body(player, true, false);
    s.step();
    ASSERT_EQ(zoneLog.events, Events({"enter:Player"}));

    capsule.setEnabled(false);
    EXPECT_EQ(zoneLog.events, Events({"enter:Player", "leave:Player"}));  // before any step
    s.step(2);
    EXPECT_EQ(zoneLog.events.size(), 2u);
    capsule.setEnabled(true);
    s.step();
    EXPECT_EQ(zoneLog.events, Events({"enter:Player", "leave:Player", "enter:Player"}));

    player.setActive(false);
    EXPECT_EQ(zoneLog.events.back(), "leave:Player");
    player.setActive(true);
    s.step();
    EXPECT_EQ(zoneLog.events.back(), "enter:Player");

    s.w.destroy(player);
    s.step();
    EXPECT_EQ(zoneLog.events, Events({"enter:Player", "leave:Player", "enter:Player", "leave:Player", "enter:Player",
                                      "leave:Player"}));
}

// Whichever side hears the enter first disables one of the two colliders from inside that
// callback. Each side hears a leave only after its own enter, no callback starts inside
// another, and neither side is left "inside" a collider that is out of the world.
struct DisableOnEnter : Component {
    static inline int depth = 0;
    static inline bool nested = false;
    static inline bool fired = false;
    Collider* victim = nullptr;
    std::vector<std::string> events;
    void onTriggerEnter(Collider&) override {
        nested = nested || depth > 0;
        ++depth;
        events.push_back("enter");
        if (!fired) {
            fired = true;
            victim->setEnabled(false);
        }
        --depth;
    }
    void onTriggerLeave(Collider&) override {
        nested = nested || depth > 0;
        events.push_back("leave");
    }
};

TEST(PhysicsTriggers, ACallbackThatEndsTheContactLeavesBothSidesConsistent) {
    for (bool disableZone : {false, true}) {
        SCOPED_TRACE(disableZone ? "the zone is disabled" : "the player's capsule is disabled");
        DisableOnEnter::depth = 0;
        DisableOnEnter::nested = DisableOnEnter::fired = false;
        Scene s;
        BoxCollider& zone = s.box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
        GameObject& player = s.object("Player", {-6, 0, 0}, 11, "Player");
        auto& capsule = player.addComponent<CapsuleCollider>();
        s.body(player, true, false);
        Collider* victim = disableZone ? static_cast<Collider*>(&zone) : &capsule;
        auto& zoneSide = zone.gameObject().addComponent<DisableOnEnter>();
        auto& playerSide = player.addComponent<DisableOnEnter>();
        zoneSide.victim = playerSide.victim = victim;
        s.step();
        player.transform().setPosition({0, 0, 0});
        s.step(3);
        EXPECT_TRUE(DisableOnEnter::fired);
        EXPECT_FALSE(DisableOnEnter::nested) << "a callback was delivered from inside another";
        for (auto* side : {&zoneSide, &playerSide}) {
            int inside = 0;
            for (const std::string& e : side->events) {
                inside += e == "enter" ? 1 : -1;
                EXPECT_GE(inside, 0) << "a leave before its enter";
            }
            EXPECT_EQ(inside, 0) << "left inside a collider that is out of the world";
        }
        victim->setEnabled(true);
        s.step();
        EXPECT_EQ(zoneSide.events.back(), "enter") << "enabled again inside: a new contact";
        EXPECT_EQ(playerSide.events.back(), "enter");
    }
}

// Two static colliders never report trigger contacts (only a body-moved collider does).
TEST(PhysicsTriggers, StaticCollidersDoNotTriggerEachOther) {
    Scene s;
    BoxCollider& zone = s.box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto& log = zone.gameObject().addComponent<TriggerLog>();
    s.box("Wall", {0, 0, 0}, {1, 1, 1});
    s.step(3);
    EXPECT_TRUE(log.events.empty());
}

// A ray passes through a trigger volume unless asked to hit triggers.
TEST(PhysicsQueries, RaysHitTriggersOnlyWhenAsked) {
    Scene s;
    BoxCollider& zone = s.box("Zone", {0, 0, 5}, {2, 2, 2}, 0, true);
    BoxCollider& wall = s.box("Wall", {0, 0, 10}, {2, 2, 1});
    struct Case {
        QueryTriggers q;
        Collider* expected;
        float distance;
    };
    for (const Case& c : {Case{QueryTriggers::Collide, &zone, 4.f}, Case{QueryTriggers::Ignore, &wall, 9.5f},
                          Case{QueryTriggers::UseGlobal, &zone, 4.f}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, kAllLayers, c.q));
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3);
        EXPECT_EQ(hit.transform, &c.expected->transform());
        EXPECT_EQ(hit.rigidbody, nullptr);

        RaycastHit sweep;
        ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &sweep, 100, kAllLayers, c.q));
        EXPECT_EQ(sweep.collider, c.expected);
        EXPECT_NEAR(sweep.distance, c.distance - 0.5f, 1e-2);
    }
    Physics::setQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &wall);
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide).size(), 2u);
    EXPECT_TRUE(Physics::linecast({0, 0, 0}, {0, 0, 9.6f}));
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 9.4f}));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, ~(1 << 0)));  // masked out
}

// overlapSphere returns every collider touching the sphere, each once, and nothing beyond it.
TEST(PhysicsQueries, OverlapSphereReturnsExactlyTheCollidersInRange) {
    Scene s;
    std::vector<Collider*> inside;
    for (float d : {0.f, 1.f, 2.f, 3.f, 4.2f}) inside.push_back(&s.sphere("In", {d, 0, 0}, 0.5f));  // 4.2 - 0.5 < 4
    inside.push_back(&s.box("Long", {0, 0, 4.4f}, {1, 1, 1}));   // nearest face at 3.9
    s.sphere("Out", {4.7f, 0, 0}, 0.5f);                          // surface at 4.2
    s.box("FarBox", {0, 4.6f, 0}, {1, 1, 1});                      // face at 4.1
    s.sphere("OtherLayer", {0, 0, -1}, 0.5f, 5);
    BoxCollider& zone = s.box("Zone", {-2, 0, 0}, {1, 1, 1}, 0, true);
    // A body made of two colliders reports both.
    GameObject& twin = s.object("Twin", {0, -2, 0});
    auto& t1 = twin.addComponent<BoxCollider>();
    auto& t2 = twin.addComponent<SphereCollider>();
    t2.setCenter({0, -1, 0});
    s.body(twin, true);

    auto sorted = [](std::vector<Collider*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<Collider*> expected = inside;
    expected.insert(expected.end(), {&t1, &t2});
    auto found = Physics::overlapSphere({0, 0, 0}, 4.f, ~(1 << 5), QueryTriggers::Ignore);
    EXPECT_EQ(sorted(found), sorted(expected));
    expected.push_back(&zone);
    EXPECT_EQ(sorted(Physics::overlapSphere({0, 0, 0}, 4.f, ~(1 << 5), QueryTriggers::Collide)), sorted(expected));
    EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 4.f, 1 << 5).size(), 1u);
    EXPECT_TRUE(Physics::overlapSphere({50, 0, 0}, 4.f).empty());
}

// raycastAll and sphereCastAll come nearest first, whatever order the colliders were made in,
// one hit per collider (a mesh that is crossed twice counts once).
TEST(PhysicsQueries, AllHitsComeNearestFirst) {
    Scene s;
    std::vector<float> order = {9, 3, 7, 1, 5, 11};
    std::vector<Collider*> made;
    for (float z : order) made.push_back(&s.box("B", {0, 0, z}, {1, 1, 0.5f}));
    GameObject& shell = s.object("Shell", {0, 0, 14});
    auto& mesh = shell.addComponent<MeshCollider>();
    mesh.addBox({0, 0, 0}, {2, 2, 2});
    for (bool sphere : {false, true}) {
        SCOPED_TRACE(sphere ? "sphereCastAll" : "raycastAll");
        auto hits = sphere ? Physics::sphereCastAll({0, 0, -2}, 0.2f, {0, 0, 1}, 50)
                           : Physics::raycastAll({0, 0, -2}, {0, 0, 1}, 50);
        ASSERT_EQ(hits.size(), order.size() + 1);
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
        for (size_t i = 0; i < order.size(); ++i) {
            size_t rank = 0;
            for (float z : order) rank += z < order[i];
            EXPECT_EQ(hits[rank].collider, made[i]);
        }
        EXPECT_EQ(hits.back().collider, &mesh);
        EXPECT_NEAR(hits.back().distance, sphere ? 14.8f : 15.f, 0.05f);
    }
}

// A layer pair set to ignore does not collide while other pairs do; an ignored collider pair
// likewise; ignoring a pair already resting on each other lets it fall through.
TEST(PhysicsLayers, IgnoredLayerAndColliderPairsDoNotCollide) {
    Scene s;
    BoxCollider& ground = s.box("Ground", {0, -0.5f, 0}, {100, 1, 100}, 0);
    auto dropper = [&](float x, int layer) -> Rigidbody& {
        GameObject& go = s.object("Ball", {x, 2, 0}, layer);
        go.addComponent<SphereCollider>().setRadius(0.5f);
        return s.body(go);
    };
    Physics::ignoreLayerCollision(12, 0);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(0, 12));
    Rigidbody& rests = dropper(0, 11);
    Rigidbody& layerIgnored = dropper(5, 12);
    Rigidbody& pairIgnored = dropper(10, 11);
    Rigidbody& late = dropper(15, 13);
    Physics::ignoreCollision(*pairIgnored.component<Collider>(), ground);
    EXPECT_TRUE(Physics::getIgnoreCollision(ground, *pairIgnored.component<Collider>()));
    s.step(100);
    EXPECT_NEAR(rests.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(late.position().y, 0.5f, 0.05f);
    EXPECT_LT(layerIgnored.position().y, -5.f);
    EXPECT_LT(pairIgnored.position().y, -5.f);

    Physics::ignoreLayerCollision(13, 0);
    s.step(100);
    EXPECT_LT(late.position().y, -5.f);
    EXPECT_NEAR(rests.position().y, 0.5f, 0.05f);

    // Allowed again: a body dropped now on layer 13 rests.
    Physics::ignoreLayerCollision(13, 0, false);
    Rigidbody& again = dropper(20, 13);
    s.step(100);
    EXPECT_NEAR(again.position().y, 0.5f, 0.05f);
}

// An explosion pushes bodies away from its centre, lifts them, weakens with distance and
// leaves bodies beyond its radius alone; as an impulse at once, as a force over one step.
TEST(PhysicsForces, ExplosionPushesAwayWithLiftAndFalloff) {
    for (ForceMode mode : {ForceMode::Impulse, ForceMode::Force}) {
        Scene s;
        std::vector<Rigidbody*> bodies;
        for (float d : {1.f, 2.f, 3.f, 6.f}) {
            GameObject& go = s.object("Crate", {d, 0, 0});
            go.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
            bodies.push_back(&s.body(go, false, false));
            bodies.back()->setMass(2);
        }
        s.step();
        for (Rigidbody* rb : bodies) rb->addExplosionForce(100, {0, 0, 0}, 5, 1, mode);
        if (mode == ForceMode::Force) s.step();
        std::vector<float> speeds;
        for (size_t i = 0; i < 3; ++i) {
            Vec3 v = bodies[i]->velocity();
            EXPECT_GT(v.x, 0);  // away from the centre
            EXPECT_GT(v.y, 0);  // lifted
            speeds.push_back(glm::length(v));
        }
        EXPECT_GT(speeds[0], speeds[1]);
        EXPECT_GT(speeds[1], speeds[2]);
        float scale = mode == ForceMode::Impulse ? 1.f : s.w.clock().fixedDeltaTime;
        EXPECT_NEAR(speeds[0], 100 * (1 - 1 / 5.f) / 2 * scale, 0.02f * speeds[0]);
        EXPECT_NEAR(speeds[1] / speeds[0], (1 - 2 / 5.f) / (1 - 1 / 5.f), 0.01f);
        EXPECT_EQ(bodies[3]->velocity(), Vec3(0.f));
    }
}

TEST(PhysicsForces, RigidBodySettingsAndForces) {
    Scene s;
    s.box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    GameObject& a = s.object("Falls", {0, 5, 0});
    a.addComponent<SphereCollider>();
    Rigidbody& falls = s.body(a);
    GameObject& b = s.object("Floats", {5, 5, 0});
    b.addComponent<SphereCollider>();
    Rigidbody& floats = s.body(b, false, false);
    GameObject& k = s.object("Kinematic", {10, 5, 0});
    k.addComponent<SphereCollider>();
    Rigidbody& kin = s.body(k, true);
    s.step(10);
    EXPECT_LT(falls.position().y, 4.9f);
    EXPECT_LT(falls.velocity().y, -1.f);
    EXPECT_FLOAT_EQ(floats.position().y, 5.f);
    kin.addForce({0, 1000, 0}, ForceMode::Impulse);
    floats.addForce({2, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(floats.velocity().x, 2.f, 1e-4);
    s.step(10);
    EXPECT_FLOAT_EQ(kin.position().y, 5.f);
    EXPECT_NEAR(floats.position().x, 5.4f, 1e-3);

    // Off-centre force spins the body; with frozen rotation it does not.
    floats.setVelocity({0, 0, 0});
    floats.addForceAtPosition({0, 0, 10}, floats.position() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
    EXPECT_GT(glm::length(floats.angularVelocity()), 0.1f);
    floats.setFreezeRotation(true);
    floats.setAngularVelocity({0, 0, 0});
    floats.addForceAtPosition({0, 0, 10}, floats.position() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(floats.angularVelocity(), Vec3(0.f));

    // Drag slows a body down; a resting body falls asleep and wakes on request.
    floats.setVelocity({10, 0, 0});
    floats.setDrag(5);
    s.step(50);
    EXPECT_LT(glm::length(floats.velocity()), 0.5f);
    s.step(300);
    EXPECT_NEAR(falls.position().y, 0.5f, 0.05f);
    EXPECT_TRUE(falls.isSleeping());
    falls.wakeUp();
    EXPECT_FALSE(falls.isSleeping());
    falls.sleep();
    EXPECT_TRUE(falls.isSleeping());

    // Moving a dynamic body's transform places it there.
    a.transform().setPosition({0, 10, 0});
    s.step();
    EXPECT_GT(falls.position().y, 9.9f);
}

// A disabled collider, or one on an inactive object, is neither hit nor overlapped; enabled
// again, it is both.
TEST(PhysicsLifecycle, DisabledColliderIsNeitherHitNorOverlapped) {
    struct Case {
        const char* name;
        void (*off)(BoxCollider&);
        void (*on)(BoxCollider&);
    };
    const Case cases[] = {
        {"component", [](BoxCollider& b) { b.setEnabled(false); }, [](BoxCollider& b) { b.setEnabled(true); }},
        {"object", [](BoxCollider& b) { b.gameObject().setActive(false); },
         [](BoxCollider& b) { b.gameObject().setActive(true); }},
        {"parent", [](BoxCollider& b) { b.transform().parent()->gameObject().setActive(false); },
         [](BoxCollider& b) { b.transform().parent()->gameObject().setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject& parent = s.object("Parent", {0, 0, 0});
        BoxCollider& box = s.box("Box", {0, 0, 5}, {1, 1, 1});
        box.transform().setParent(&parent.transform());
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
        c.off(box);
        EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
        EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}));
        EXPECT_TRUE(Physics::overlapSphere({0, 0, 5}, 1).empty());
        EXPECT_FALSE(box.inWorld());
        c.on(box);
        RaycastHit hit;
        EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
        EXPECT_EQ(hit.collider, &box);
        EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1).size(), 1u);
    }
}

// Colliders follow their transforms (static ones after the next step); a body's colliders
// report the body in hits; each collider of a compound body is told apart.
TEST(PhysicsLifecycle, CollidersFollowTransformsAndHitsNameTheirBody) {
    Scene s;
    BoxCollider& wall = s.box("Wall", {0, 0, 5}, {1, 1, 1});
    wall.transform().setPosition({20, 0, 5});
    s.step();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::raycast({20, 0, 0}, {0, 0, 1}));
    wall.transform().setLocalScale({1, 1, 4});
    s.step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({20, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 3.f, 1e-3);

    GameObject& npc = s.object("Npc", {0, 0, 10}, 13);
    auto& body = npc.addComponent<CapsuleCollider>();
    auto& head = npc.addComponent<SphereCollider>();
    head.setRadius(0.3f);
    head.setCenter({0, 1.5f, 0});
    Rigidbody& rb = s.body(npc, true);
    GameObject& arm = s.object("Arm", {1, 0, 10}, 13);
    arm.transform().setParent(&npc.transform());
    auto& armBox = arm.addComponent<BoxCollider>();
    ASSERT_TRUE(Physics::raycast({0, 1.5f, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &head);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_EQ(hit.transform, &npc.transform());
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &body);
    ASSERT_TRUE(Physics::raycast({1, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, &armBox);
    EXPECT_EQ(armBox.attachedRigidbody(), &rb);
    EXPECT_EQ(hit.transform, &npc.transform());

    npc.transform().setPosition({0, 0, 30});
    s.step();
    ASSERT_TRUE(Physics::raycast({1, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.point.z, 29.5f, 1e-3);
    EXPECT_EQ(s.w.system<PhysicsWorld>().colliderCount(), 4u);
}

// The sync looks again only at colliders whose transform or a parent of it changed since its
// last look: a parent moved, turned or scaled, and a new parent, move the collider too.
TEST(PhysicsLifecycle, StaticCollidersFollowTheirParentsAndANewParent) {
    Scene s;
    GameObject& sign = s.object("Sign", {0, 0, 0});
    GameObject& post = s.object("Post", {0, 0, 0});
    post.transform().setParent(&sign.transform());
    BoxCollider& panel = s.box("Panel", {0, 0, 5}, {1, 1, 1});
    panel.transform().setParent(&post.transform());
    s.step(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    sign.transform().setPosition({10, 0, 0});
    s.step();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Physics::raycast({10, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    sign.transform().setEulerAngles({0, 90, 0});  // +z turns to +x
    s.step();
    ASSERT_TRUE(Physics::raycast({10, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    post.transform().setLocalScale({2, 2, 2});
    s.step();
    ASSERT_TRUE(Physics::raycast({10, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 9.f, 1e-3);

    GameObject& other = s.object("Other", {0, 0, -40});
    panel.transform().setParent(&other.transform(), false);  // keeps its local values
    s.step();
    ASSERT_TRUE(Physics::raycast({0, 0, -40}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    s.step(3);  // nothing moved since: the pose stays
    ASSERT_TRUE(Physics::raycast({0, 0, -40}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
}

// Static colliders are not asked every step: their transforms are watched. Whatever a script
// does to one long after it settled reaches Bullet in the next step: a teleport, a new layer, a
// move of the parent it was given, and none from the parent it left; a watched collider that
// goes leaves nothing behind that a later move trips over.
TEST(PhysicsLifecycle, AStaticColliderThatAScriptMovesLongAfterItSettledMovesInBullet) {
    Scene s;
    BoxCollider& crate = s.box("Crate", {0, 0, 5}, {1, 1, 1});
    s.box("Wall", {50, 0, 5}, {1, 1, 1});
    s.step(30);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    crate.transform().setPosition({20, 0, 5});  // teleported
    s.step();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Physics::raycast({20, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    ASSERT_TRUE(Physics::raycast({50, 0, 0}, {0, 0, 1}, &hit));  // the other one stays
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    crate.gameObject().setLayer(9);
    s.step();
    EXPECT_FALSE(Physics::raycast({20, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 0));
    EXPECT_TRUE(Physics::raycast({20, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 9));

    GameObject& cart = s.object("Cart", {0, 0, 0});
    GameObject& shed = s.object("Shed", {0, 0, 0});
    crate.transform().setParent(&cart.transform());
    s.step(5);
    crate.transform().setParent(&shed.transform());
    cart.transform().setPosition({0, 0, 100});  // the parent it left: no move
    s.step();
    EXPECT_TRUE(Physics::raycast({20, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 9));
    shed.transform().setPosition({-20, 0, 0});  // the parent it has: the crate goes to x = 0
    s.step();
    EXPECT_FALSE(Physics::raycast({20, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 9));
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, 1 << 9));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    s.w.destroy(crate.gameObject());
    s.step();
    EXPECT_FALSE(shed.transform().watchedBelow());
    shed.transform().setPosition({5, 0, 0});
    s.step();
    EXPECT_FALSE(Physics::raycast({5, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 9));
}

// A cast made again with the same arguments while nothing it could meet changed is answered
// from the first one's hits; a step (something moved), a collider switched off or a new one
// make the next cast look again.
TEST(PhysicsQueries, AnIdenticalCastIsAnsweredAgainUntilSomethingItCouldMeetChanges) {
    Scene s;
    BoxCollider& crate = s.box("Crate", {0, 0, 5}, {1, 1, 1});
    s.step();
    PhysicsWorld& pw = s.w.system<PhysicsWorld>();
    auto look = [] { return Physics::sphereCastAll({0, 0, 0}, 0.2f, {0, 0, 1}, 20); };
    const auto before = pw.castCounts();
    ASSERT_EQ(look().size(), 1u);
    ASSERT_EQ(look().size(), 1u);
    EXPECT_EQ(pw.castCounts().asked - before.asked, 2u);
    EXPECT_EQ(pw.castCounts().reused - before.reused, 1u);
    EXPECT_EQ(Physics::sphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, 20).size(), 1u);  // another cast
    EXPECT_EQ(pw.castCounts().reused - before.reused, 1u);

    crate.transform().setPosition({0, 0, 9});
    s.step();
    std::vector<RaycastHit> hits = look();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 8.5f - 0.2f, 1e-3);

    GameObject& wall = s.object("Wall", {0, 0, 3});
    wall.addComponent<BoxCollider>();
    hits = look();  // the same frame: the new wall is met first
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Wall");
    crate.setEnabled(false);
    hits = look();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Wall");
}
