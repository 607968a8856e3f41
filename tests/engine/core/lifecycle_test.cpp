/*
 * Pins the order in which a World calls component callbacks, from creation through start and ticks
 * to disable and destroy. Recorder components write "name:callback" into a list that the fixture
 * publishes through a global, and tests compare that list with an exact sequence. Most of them
 * clear the list after set-up so that it holds just the step or call under test. Subclasses that
 * override fewer callbacks, or destroy themselves on creation, cover ticking by type and the wait
 * between destroy and the end of the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

// Set for the length of one test. Recorders check it for null, so a callback that comes after
// TearDown, as the world is torn down, writes nothing.
std::vector<std::string>* g_rec = nullptr;

// Records every callback it receives, as "name:callback".
struct Recorder : Component {
    void rec(const char* what) {
        if (g_rec) g_rec->push_back(gameObject().name() + ":" + what);
    }
    void onCreate() override { rec("create"); }
    void onEnable() override { rec("enable"); }
    void onStart() override { rec("start"); }
    void onTick() override { rec("tick"); }
    void onLateTick() override { rec("late"); }
    void onFixedTick() override { rec("fixed"); }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
};

// rec is declared before w, so it is destroyed after the world and its components.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_rec = &rec; }
    void TearDown() override { g_rec = nullptr; }
    // Outside a Batch the create and enable callbacks have already run when this returns; inside
    // one they are still to come.
    Recorder& make(const std::string& name, Transform* parent = nullptr) {
        GameObject& go = w.createObject(name, parent);
        return go.addComponent<Recorder>();
    }
    std::vector<std::string> rec;
    World w;
};

TEST_F(Lifecycle, CreationAndEnableRunBeforeAddReturns) {
    make("a");
    EXPECT_EQ(rec, (std::vector<std::string>{"a:create", "a:enable"}));
}

TEST_F(Lifecycle, BatchRunsAllCreatesThenAllEnables) {
    {
        // The batch holds callbacks back until its scope closes, which is why the list is still
        // empty inside the braces. All objects then exist before the first onEnable runs.
        World::Batch b(w);
        make("a");
        make("b");
        EXPECT_TRUE(rec.empty());
    }
    EXPECT_EQ(rec, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable"}));
}

TEST_F(Lifecycle, FirstFrameBeforeFirstTickThenTicksInOrder) {
    // With the fixed step equal to the frame, one step gives exactly one fixed tick.
    w.clock().fixedDeltaTime = 1.f / 60;
    make("a");
    rec.clear();
    w.step(1.f / 60);
    EXPECT_EQ(rec, (std::vector<std::string>{"a:start", "a:fixed", "a:tick", "a:late"}));
    rec.clear();
    w.step(1.f / 60);
    EXPECT_EQ(rec, (std::vector<std::string>{"a:fixed", "a:tick", "a:late"}));
}

// Ticks only late; the type below it adds a frame tick.
struct LateOnly : Component {
    void onLateTick() override {
        if (g_rec) g_rec->push_back(gameObject().name() + ":late");
    }
};
// Gets its late tick by inheritance, so a world that judged a type by its direct overrides alone
// would drop it from the late pass.
struct LateAndTick : LateOnly {
    void onTick() override {
        if (g_rec) g_rec->push_back(gameObject().name() + ":tick");
    }
};

// Each pass skips the types that do not override its tick; that must never drop a type below
// one that does not, nor a component that was disabled while its type was found out, nor change
// the creation order.
TEST_F(Lifecycle, EachPassTicksWhatOverridesItInCreationOrder) {
    w.clock().fixedDeltaTime = 1.f / 60;
    make("a");
    w.createObject("b").addComponent<LateOnly>();
    w.createObject("c").addComponent<LateAndTick>();
    LateOnly& d = w.createObject("d").addComponent<LateOnly>();
    // Disabled before the first step, so d takes no part in the early frames in which the world
    // learns what each type overrides.
    d.setEnabled(false);
    make("e");
    // Entries are grouped by pass, fixed then tick then late, and follow creation order within
    // each. b is absent from the tick pass and d from all of them.
    const std::vector<std::string> frame{"a:fixed", "e:fixed", "a:tick", "c:tick", "e:tick",
                                         "a:late",  "b:late",  "c:late", "e:late"};
    for (int i = 0; i < 3; ++i) {
        // The first step of each round takes up one-off calls such as onStart; the second is
        // recorded. Three rounds check that the order holds once types are known.
        w.step(1.f / 60);
        rec.clear();
        w.step(1.f / 60);
        EXPECT_EQ(rec, frame) << "frame " << i;
    }
    // Enabled again, d returns to its place between c and e, not to the end of the list.
    d.setEnabled(true);
    w.step(1.f / 60);
    rec.clear();
    w.step(1.f / 60);
    EXPECT_EQ(rec, (std::vector<std::string>{"a:fixed", "e:fixed", "a:tick", "c:tick", "e:tick", "a:late", "b:late",
                                             "c:late", "d:late", "e:late"}));
    // A new object of a type the world already knows must join both of its passes, last in each.
    w.createObject("f").addComponent<LateAndTick>();
    w.step(1.f / 60);
    rec.clear();
    w.step(1.f / 60);
    EXPECT_EQ(rec, (std::vector<std::string>{"a:fixed", "e:fixed", "a:tick", "c:tick", "e:tick", "f:tick", "a:late",
                                             "b:late", "c:late", "d:late", "e:late", "f:late"}));
}

TEST_F(Lifecycle, DeactivateDisablesChildrenAndReactivateOnlyEnables) {
    Recorder& p = make("p");
    make("c", &p.transform());
    // Lets both objects have their onStart, so that its absence after reactivation means
    // something: being enabled again does not start a component twice.
    w.step(0.016f);
    rec.clear();
    p.gameObject().setActive(false);
    EXPECT_EQ(rec, (std::vector<std::string>{"p:disable", "c:disable"}));
    w.step(0.016f);
    EXPECT_EQ(rec.size(), 2u) << "no ticks while inactive";
    rec.clear();
    // The parent comes before the child in both directions, unlike destruction, where children go
    // first.
    p.gameObject().setActive(true);
    EXPECT_EQ(rec, (std::vector<std::string>{"p:enable", "c:enable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredChildrenFirstAndHandlesGoEmpty) {
    Recorder& p = make("p");
    Recorder& c = make("c", &p.transform());
    Handle<Recorder> hp(p), hc(c);
    Handle<GameObject> hgo(&p.gameObject());
    w.step(0.016f);
    rec.clear();
    w.destroy(p.gameObject());
    w.destroy(p.gameObject());  // idempotent
    EXPECT_TRUE(hp) << "still there until the end of the frame";
    w.step(0.016f);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hgo);
    // Looks at the last four entries, so anything the frame recorded ahead of the destroys does
    // not matter.
    std::vector<std::string> tail(rec.end() - 4, rec.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"c:disable", "c:destroy", "p:disable", "p:destroy"}));
}

// Destroys its own object as it is created, as a duplicate singleton from a reloaded scene does.
struct SelfDestroyer : Recorder {
    void onCreate() override {
        rec("create");
        world().destroy(gameObject());
    }
};

// Between destroy and the frame's end an object is still there (handles resolve), but it and
// everything below it get no enable, no first frame and no tick; a destroy with a delay is no
// such wait until its time has come.
TEST_F(Lifecycle, ObjectWaitingForDestroyGetsNoEnableFirstFrameOrTick) {
    w.clock().fixedDeltaTime = 1.f / 60;
    // Taken out of the batch's scope so that the handle can be made after the callbacks have run.
    Recorder* dupChild = nullptr;
    {
        World::Batch b(w);
        GameObject& dup = w.createObject("dup");
        dup.addComponent<SelfDestroyer>();
        dupChild = &make("kid", &dup.transform());
        make("live");
    }
    Handle<Recorder> kid(dupChild);
    EXPECT_TRUE(kid) << "still there until the end of the frame";
    EXPECT_TRUE(kid->gameObject().isWaitingForDestroy());
    Recorder& later = make("later");
    // 0.05 s is three frames of 1/60. later ticks once in the step below and twice in the three
    // steps at the end, then is gone.
    w.destroy(later.gameObject(), 0.05f);
    Recorder& lone = make("lone");
    // Already enabled, but destroyed before its first frame, so it goes from enable straight to
    // disable and destroy with no start or tick.
    w.destroy(lone);  // the component alone
    w.step(1.f / 60);
    EXPECT_FALSE(kid);
    // kid still gets its create after dup has asked to be destroyed, but no enable. Neither of
    // them was enabled, so they end with destroy alone, child first.
    EXPECT_EQ(rec, (std::vector<std::string>{"dup:create", "kid:create", "live:create", "live:enable", "later:create",
                                             "later:enable", "lone:create", "lone:enable", "live:start", "later:start",
                                             "live:fixed", "later:fixed", "live:tick", "later:tick", "live:late",
                                             "later:late", "kid:destroy", "dup:destroy", "lone:disable",
                                             "lone:destroy"}))
        << "a component enabled before its destroy still gets its disable";
    rec.clear();
    w.step(1.f / 60);
    w.step(1.f / 60);
    w.step(1.f / 60);
    EXPECT_EQ(std::count(rec.begin(), rec.end(), "later:tick"), 2) << "ticks until its delayed destroy";
    EXPECT_EQ(std::count(rec.begin(), rec.end(), "later:destroy"), 1);
}

}  // namespace
