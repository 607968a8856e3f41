#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

struct Tagged : Component {};
struct Other : Component {};

// Lookups remember per type whether it matches; these shapes need the cast's pointer
// adjustment or a cross-cast, so a remembered answer must still go through the cast.
struct Hurtable {
    virtual ~Hurtable() = default;
    int hits = 0;
};
// Standing first among Crate's bases, this takes up the start of the object, so the Component part
// of a Crate lies at another address than the Crate itself.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {};
};
// Hurtable does not derive from Component; from a Component pointer it can be reached only across
// the whole object, not by a plain downcast.
struct Crate : Padding, Component, Hurtable {};
struct SmallCrate : Crate {};

TEST(Objects, TransformsComposeThroughParents) {
    World w;
    GameObject& p = w.createObject("p");
    GameObject& c = w.createObject("c", &p.transform());
    p.transform().setPosition({1, 0, 0});
    p.transform().setRotation(math::euler(0, 90, 0));
    c.transform().setLocalPosition({0, 0, 2});  // 2 forward of the parent = 2 to the world's right
    // The parent's yaw turns the local (0, 0, 2) into (2, 0, 0), and its position adds 1, giving x
    // = 3. The tolerance allows for rounding in the rotation.
    Vec3 wp = c.transform().position();
    EXPECT_NEAR(wp.x, 3.f, 1e-4f);
    EXPECT_NEAR(wp.z, 0.f, 1e-4f);
    // Re-parenting keeps the world pose.
    c.transform().setParent(nullptr);
    EXPECT_NEAR(c.transform().position().x, 3.f, 1e-4f);
    // Before the re-parenting only p was a root; the detached child now counts as the second.
    EXPECT_EQ(w.roots().size(), 2u);
}

// worldPose gives, to the bit, what position(), rotation() and lossyScale() give, at any depth
// (the physics sync relies on it to find no change where there was none).
TEST(Objects, WorldPoseIsExactlyTheThreeCalls) {
    World w;
    Transform* t = nullptr;
    for (int depth = 0; depth < 40; ++depth) {
        // At depth 0 the parent is null, so the first object is a root; each later one hangs under
        // the one before. Turns and uneven scales therefore pile up over 40 levels, where a
        // different order of operations would show in the last bits.
        GameObject& g = w.createObject("level", t);
        g.transform().setLocalPosition({0.3f * float(depth), -1.7f, 2.9f / float(depth + 1)});
        g.transform().setLocalRotation(math::euler(13.7f * float(depth), 31.1f, -7.3f * float(depth)));
        g.transform().setLocalScale({1.1f, 0.9f + 0.01f * float(depth), 1.03f});
        t = &g.transform();
        Vec3 pos, scale;
        Quat rot;
        t->worldPose(pos, rot, scale);
        EXPECT_EQ(pos, t->position()) << "depth " << depth;
        EXPECT_EQ(rot, t->rotation()) << "depth " << depth;
        EXPECT_EQ(scale, t->lossyScale()) << "depth " << depth;
    }
}

TEST(Objects, FindByNamePathAndComponent) {
    World w;
    GameObject& ui = w.createObject("GameUI");
    GameObject& btn = w.createObject("DefuseBtn", &ui.transform());
    btn.addComponent<Tagged>();
    // From here on the button is inactive: findPath still returns it, while find and findComponent
    // need the extra true.
    btn.setActive(false);
    EXPECT_EQ(w.findPath("GameUI/DefuseBtn"), &btn);
    EXPECT_EQ(w.findPath("*/DefuseBtn"), &btn);
    EXPECT_EQ(w.findPath("GameUI/Nope"), nullptr);
    EXPECT_EQ(w.find("DefuseBtn"), nullptr) << "find skips inactive objects";
    EXPECT_EQ(w.find("DefuseBtn", true), &btn);
    EXPECT_EQ(w.findComponent<Tagged>(), nullptr);
    EXPECT_NE(w.findComponent<Tagged>(true), nullptr);
    EXPECT_EQ(ui.componentInChildren<Tagged>(true), btn.component<Tagged>());
    // The search begins at the object itself, so the button's own transform is found before that
    // of its parent.
    EXPECT_EQ(btn.componentInParent<Transform>(), &btn.transform());
    EXPECT_EQ(World::pathOf(btn), "GameUI/DefuseBtn");
}

TEST(Objects, LookupsAnswerByTypeThroughBasesAndInterfaces) {
    World w;
    GameObject& a = w.createObject("a");
    GameObject& b = w.createObject("b");
    Other& other = a.addComponent<Other>();
    Crate& crate = a.addComponent<Crate>();
    SmallCrate& small = b.addComponent<SmallCrate>();
    // Asked in an order where each type is first seen not matching, then matching.
    for (int round = 0; round < 2; ++round) {
        // The second round asks the same questions once the answers have been remembered, and must
        // get the same results.
        EXPECT_EQ(a.component<Tagged>(), nullptr);
        EXPECT_EQ(a.component<Other>(), &other);
        EXPECT_EQ(a.component<Crate>(), &crate);
        EXPECT_EQ(a.component<SmallCrate>(), nullptr);
        EXPECT_EQ(b.component<SmallCrate>(), &small);
        EXPECT_EQ(b.component<Crate>(), static_cast<Crate*>(&small));
        // The static_cast starts from the concrete type and so yields the correctly shifted
        // address; a lookup that merely reinterpreted the Component pointer would differ from it.
        EXPECT_EQ(a.component<Hurtable>(), static_cast<Hurtable*>(&crate));
        EXPECT_EQ(b.component<Hurtable>(), static_cast<Hurtable*>(&small));
        EXPECT_EQ(w.findComponents<Hurtable>().size(), 2u);
        EXPECT_EQ(a.components<Component>().size(), 3u);  // the transform, Other, Crate
    }
    a.component<Hurtable>()->hits = 3;
    EXPECT_EQ(crate.hits, 3);
}

TEST(Objects, HandlesEmptyAfterDestroyAndIdsNotReused) {
    World w;
    Handle<Tagged> h;
    {
        GameObject& g = w.createObject("g");
        h = &g.addComponent<Tagged>();
        EXPECT_TRUE(h);
        w.destroyImmediate(g);
    }
    EXPECT_FALSE(h);
    GameObject& g2 = w.createObject("g2");
    g2.addComponent<Tagged>();
    EXPECT_FALSE(h) << "a new object in the same slot does not revive an old handle";
    Handle<Other> wrongType(nullptr);
    EXPECT_FALSE(wrongType);
}

// A slot reused by a later object differs only in its generation: the hash must tell the two
// apart in a 32-bit word too, and stay what it always was in a 64-bit one.
TEST(Objects, IdHashKeepsTheGenerationInAnyWordSize) {
    const Id first{7, 1}, reused{7, 2};
    EXPECT_NE(hashId<uint32_t>(first), hashId<uint32_t>(reused));
    EXPECT_NE(hashId<uint32_t>(Id{7, 1}), hashId<uint32_t>(Id{6, 1}));
    EXPECT_EQ(hashId<uint64_t>(reused), (uint64_t(2) << 32) ^ 7u);
    EXPECT_EQ(std::hash<Id>{}(reused), hashId<size_t>(reused));
}

TEST(Objects, DestroyingAComponentLeavesTheObject) {
    World w;
    GameObject& g = w.createObject("g");
    Handle<Tagged> t = &g.addComponent<Tagged>();
    w.destroy(*t);
    w.step(0.016f);
    EXPECT_FALSE(t);
    EXPECT_EQ(g.component<Tagged>(), nullptr);
    EXPECT_EQ(w.find("g"), &g);
}

TEST(Objects, SceneChangeKeepsSurvivors) {
    World w;
    int loads = 0;
    // The loader replaces reading a scene: it counts its calls and names an object after the
    // scene, which shows both that it ran once and what name it received.
    w.setSceneLoader([&](World& wr, const std::string& name) {
        ++loads;
        wr.createObject("from " + name);
        return true;
    });
    GameObject& keep = w.createObject("Keep");
    w.createObject("KeepChild", &keep.transform());
    w.keepAcrossScenes(keep);
    // Held by handle because the object dies during the step, after which a reference could not be
    // asked anything.
    Handle<GameObject> gone(&w.createObject("Gone"));
    w.loadScene("Next");
    EXPECT_TRUE(gone) << "scene changes wait for the end of the frame";
    w.step(0.016f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(loads, 1);
    EXPECT_NE(w.findPath("Keep/KeepChild"), nullptr);
    EXPECT_NE(w.find("from Next"), nullptr);
    EXPECT_EQ(w.activeScene(), "Next");
}

// Roots keep the order they became roots in while others around them go, and a destroy
// callback that takes later roots with it during a scene change is safe.
struct TakesNext : Component {
    Handle<GameObject> next;
    void onDestroy() override {
        // The handle gives null if the other object has already gone, so nothing is destroyed a
        // second time.
        if (GameObject* g = next.get()) world().destroyImmediate(*g);
    }
};

TEST(Objects, RootsKeepTheirOrderAsOthersGo) {
    World w;
    std::vector<GameObject*> made;
    for (int i = 0; i < 8; ++i) made.push_back(&w.createObject("r" + std::to_string(i)));
    // Every name is followed by a space, hence the trailing space in the expected strings.
    auto names = [&] {
        std::string out;
        for (Transform* t : w.roots()) out += t->gameObject().name() + " ";
        return out;
    };
    // Removes one near the front, the last and one in the middle: r0 r2 r3 r5 r6 remain, and
    // moving r2 under r0 takes it out of the roots too.
    w.destroyImmediate(*made[1]);
    w.destroyImmediate(*made[7]);
    w.destroyImmediate(*made[4]);
    made[2]->transform().setParent(&made[0]->transform());
    EXPECT_EQ(names(), "r0 r3 r5 r6 ");
    EXPECT_EQ(w.findPath("r0/r2"), made[2]);
    // For a root the sibling index is its place among the roots: r5 is third, so 2.
    EXPECT_EQ(made[5]->transform().siblingIndex(), 2u);
    made[2]->transform().setParent(nullptr);  // a root again, now the last one
    EXPECT_EQ(names(), "r0 r3 r5 r6 r2 ");

    w.setSceneLoader([](World&, const std::string&) { return true; });
    // The roots are now r0 r3 r5 r6 r2. When the scene change destroys r3, its callback also
    // removes r5, so the list shrinks while it is being emptied.
    made[3]->addComponent<TakesNext>().next = Handle<GameObject>(made[5]);
    ASSERT_TRUE(w.loadSceneNow("Next"));
    EXPECT_TRUE(w.roots().empty());
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(Objects, ParentingUnderOwnChildIsRefused) {
    World w;
    GameObject& a = w.createObject("a");
    GameObject& b = w.createObject("b", &a.transform());
    // Accepting this would make a its own ancestor, and walks up the parents would never end; both
    // links must stay as they were.
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), &a.transform());
}

}  // namespace

// Watching: a change of a watched transform, or of a parent above it, lands on the world's list
// once until taken; a change elsewhere does not; the watch moves with a re-parented subtree and
// a destroyed transform on the list reads as empty.
TEST(Objects, WatchedTransformsReportTheirChangesAndThoseOfTheirParents) {
    World w;
    w.makeCurrent();
    GameObject& street = w.createObject("Street");
    GameObject& block = w.createObject("Block", &street.transform());
    GameObject& wall = w.createObject("Wall", &block.transform());
    GameObject& lamp = w.createObject("Lamp", &street.transform());
    GameObject& yard = w.createObject("Yard");
    std::vector<Handle<Transform>> changed;
    auto take = [&] {
        w.takeWatchedChanges(changed);
        std::vector<std::string> names;
        for (const auto& h : changed) names.push_back(h ? h->gameObject().name() : "(gone)");
        return names;
    };
    using Names = std::vector<std::string>;
    wall.transform().watch(true);
    take();
    EXPECT_TRUE(street.transform().watchedBelow());
    EXPECT_FALSE(lamp.transform().watchedBelow());

    lamp.transform().setPosition({1, 0, 0});
    EXPECT_EQ(take(), Names{});
    street.transform().setPosition({0, 1, 0});
    street.transform().setPosition({0, 2, 0});
    wall.transform().setLocalRotation(math::euler(0, 90, 0));
    EXPECT_EQ(take(), (Names{"Street", "Wall"}));
    EXPECT_EQ(take(), Names{});
    wall.setLayer(4);
    EXPECT_EQ(take(), Names{"Wall"});

    block.transform().setParent(&yard.transform());
    EXPECT_FALSE(street.transform().watchedBelow());
    EXPECT_TRUE(yard.transform().watchedBelow());
    take();
    street.transform().setPosition({0, 3, 0});
    yard.transform().setPosition({0, 3, 0});
    EXPECT_EQ(take(), Names{"Yard"});

    wall.transform().setPosition({5, 0, 0});
    w.destroy(wall);
    w.step(1.f / 60);
    EXPECT_EQ(take(), Names{"(gone)"});
    EXPECT_FALSE(yard.transform().watchedBelow());  // a watched transform that goes takes its watch
}
