// The frame order written at the top of engine/core/world.h, proved by recording every callback,
// routine resume and system hook of whole frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

std::vector<std::string>* g_rec = nullptr;
void rec(const std::string& s) {
    if (g_rec) g_rec->push_back(s);
}

// Records each callback as "<object>:<callback>"; optional actions run inside a callback.
struct Recorder : Component {
    std::function<void(Recorder&)> atStart, atTick, atLate;
    void r(const char* what) { rec(gameObject().name() + ":" + what); }
    void onCreate() override { r("create"); }
    void onEnable() override { r("enable"); }
    void onStart() override {
        r("start");
        if (atStart) atStart(*this);
    }
    void onFixedTick() override { r("fixed"); }
    void onTick() override {
        r("tick");
        if (atTick) atTick(*this);
    }
    void onLateTick() override {
        r("late");
        if (atLate) atLate(*this);
    }
    void onDisable() override { r("disable"); }
    void onDestroy() override { r("destroy"); }
};

struct HookRecorder : System {
    explicit HookRecorder(World&) {}
    void beginFrame(World&) override { rec("sys:beginFrame"); }
    void fixedStep(World&, float) override { rec("sys:fixedStep"); }
    void afterTick(World&) override { rec("sys:afterTick"); }
    void afterLateTick(World&) override { rec("sys:afterLateTick"); }
    void render(World&) override { rec("sys:render"); }
    void endFrame(World&) override { rec("sys:endFrame"); }
    void sceneUnloading(World&, const std::string& next) override { rec("sys:sceneUnloading " + next); }
};

Routine EveryFrame() {
    rec("r1:first");
    for (;;) {
        co_await nextFrame();
        rec("r1:resumed");
    }
}

Routine EveryEndOfFrame() {
    rec("r2:first");
    for (;;) {
        co_await endOfFrame();
        rec("r2:endOfFrame");
        co_await nextFrame();  // once per frame
    }
}

class FrameOrder : public ::testing::Test {
protected:
    void SetUp() override {
        g_rec = &log;
        w.clock().fixedDeltaTime = 1.f / 60.f;  // exactly one fixed step per frame
        w.system<HookRecorder>();
        w.setSceneLoader([](World& world, const std::string& name) {
            rec("loader:" + name);
            world.createObject("fromScene:" + name);
            return true;
        });
    }
    void TearDown() override { g_rec = nullptr; }
    Recorder& make(const std::string& name) { return w.createObject(name).addComponent<Recorder>(); }
    void step() { w.step(1.f / 60.f); }
    using L = std::vector<std::string>;

    L log;
    World w;
};

TEST_F(FrameOrder, FirstFrameThenSteadyFrameThenDestructionAndSceneChange) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    EXPECT_EQ(log, (L{"a:create", "a:enable", "b:create", "b:enable"}));
    log.clear();

    a.atStart = [](Recorder& self) {
        self.startRoutine(EveryFrame());
        self.startRoutine(EveryEndOfFrame());
        self.world().createObject("c").addComponent<Recorder>();  // made in the start pass
    };
    bool madeD = false;
    a.atTick = [&](Recorder& self) {
        if (!madeD) self.world().createObject("d").addComponent<Recorder>();  // made in the tick pass
        madeD = true;
    };

    // Frame 1: starts (including what the start pass makes), a routine's first step inside the
    // call that starts it, fixed, tick; what the tick pass makes waits for the next frame.
    step();
    EXPECT_EQ(log, (L{"sys:beginFrame",
                      "a:start", "r1:first", "r2:first", "c:create", "c:enable", "b:start", "c:start",
                      "a:fixed", "b:fixed", "c:fixed", "sys:fixedStep",
                      "a:tick", "d:create", "d:enable", "b:tick", "c:tick",
                      "sys:afterTick",
                      "a:late", "b:late", "c:late",
                      "sys:afterLateTick", "sys:render",
                      "r2:endOfFrame",
                      "sys:endFrame"}));
    log.clear();

    // Frame 2: the steady order; b destroys itself and asks for a scene change in its late tick.
    b.atLate = [](Recorder& self) {
        self.world().destroy(self.gameObject());
        self.world().loadScene("Next");
    };
    step();
    EXPECT_EQ(log, (L{"sys:beginFrame",
                      "d:start",
                      "a:fixed", "b:fixed", "c:fixed", "d:fixed", "sys:fixedStep",
                      "a:tick", "b:tick", "c:tick", "d:tick",
                      "r1:resumed",
                      "sys:afterTick",
                      "a:late", "b:late", "c:late", "d:late",
                      "sys:afterLateTick", "sys:render",
                      "r2:endOfFrame",
                      "sys:endFrame",
                      // 13: destruction of what was destroyed this frame
                      "b:disable", "b:destroy",
                      // 14: the scene change replaces everything (no survivors here), root by
                      // root; systems hear of it once the old objects are gone
                      "a:disable", "a:destroy", "c:disable", "c:destroy", "d:disable", "d:destroy",
                      "sys:sceneUnloading Next",
                      "loader:Next"}))
        << ::testing::PrintToString(log);
    EXPECT_EQ(w.activeScene(), "Next");
    ASSERT_EQ(w.roots().size(), 1u);
    EXPECT_EQ(w.roots()[0]->gameObject().name(), "fromScene:Next");
    EXPECT_EQ(w.scheduler().count(), 0u);  // a's routines went with it
}

Routine LoadNowCo(World& w) {
    co_await nextFrame();
    w.loadSceneNow("Next");
}

// A scene load asked for at once from inside a walk waits for the frame's end: the walk goes
// on over the objects it started with, and the log says so once.
TEST_F(FrameOrder, LoadNowInsideAWalkWaitsForTheEndOfTheFrame) {
    struct Case {
        const char* where;
        std::function<void(Recorder&)> Recorder::*hook;
    };
    const Case cases[] = {{"start", &Recorder::atStart}, {"tick", &Recorder::atTick}, {"late", &Recorder::atLate},
                          {"routine", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        w.loadSceneNow("Start");
        std::vector<Recorder*> objs;
        for (int i = 0; i < 20; ++i) objs.push_back(&make("o" + std::to_string(i)));
        if (c.hook) {
            objs[0]->*c.hook = [](Recorder& self) {
                EXPECT_TRUE(self.world().loadSceneNow("Next"));
                EXPECT_TRUE(self.world().loadSceneNow("Next"));  // asked twice: said once
            };
        } else {
            step();
            objs[0]->startRoutine(LoadNowCo(w));
        }
        log.clear();
        LogCapture capture;
        step();
        EXPECT_EQ(w.activeScene(), "Next");
        int told = 0;
        for (const LogLine& l : capture.lines()) told += l.text.find("loads at the end of the frame") != std::string::npos;
        EXPECT_EQ(told, 1);
        // Every object of the old scene had its whole frame before the change.
        const std::string last = std::string("o19:") + (c.hook == &Recorder::atStart ? "start" : "late");
        auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
        EXPECT_LT(at(last), at("sys:endFrame"));
        EXPECT_LT(at("sys:endFrame"), at("loader:Next"));
        ASSERT_EQ(w.roots().size(), 1u);
        EXPECT_EQ(w.roots()[0]->gameObject().name(), "fromScene:Next");
    }
}

TEST_F(FrameOrder, DisabledComponentIsNotTickedAndStartsWhenEnabled) {
    Recorder& a = make("a");
    a.setEnabled(false);
    log.clear();
    step();
    EXPECT_EQ(log, (L{"sys:beginFrame", "sys:fixedStep", "sys:afterTick", "sys:afterLateTick", "sys:render",
                      "sys:endFrame"}));
    log.clear();
    a.setEnabled(true);
    step();
    EXPECT_EQ(log, (L{"a:enable", "sys:beginFrame", "a:start", "a:fixed", "sys:fixedStep", "a:tick",
                      "sys:afterTick", "a:late", "sys:afterLateTick", "sys:render", "sys:endFrame"}));
}

// ---------------------------------------------------------------- scene changes and singletons

// A survivor singleton in the style of the game's managers: the first one registers and survives
// scene changes; a later one (from a reloaded scene) destroys its own object.
struct Singleton : Component {
    static Handle<Singleton> instance;
    static int creations;
    void onCreate() override {
        ++creations;
        if (instance && instance.get() != this) {
            world().destroy(gameObject());
            return;
        }
        instance = this;
        world().keepAcrossScenes(gameObject());
    }
};
Handle<Singleton> Singleton::instance;
int Singleton::creations = 0;

TEST(SceneChange, ReplacesTheSceneKeepsSurvivorsAndDuplicateSingletonsRemoveThemselves) {
    Singleton::instance.reset();
    Singleton::creations = 0;
    World w;
    w.setSceneLoader([](World& world, const std::string& name) {
        GameObject& root = world.createObject(name + " Root");
        world.createObject("Child", &root.transform());
        GameObject& mgr = world.createObject("Managers");
        world.createObject("Audio", &mgr.transform());
        mgr.addComponent<Singleton>();
        return true;
    });
    ASSERT_TRUE(w.loadSceneNow("MainMenu"));
    Handle<GameObject> managers = w.findPath("Managers");
    Handle<GameObject> oldRoot = w.findPath("MainMenu Root");
    ASSERT_TRUE(managers && oldRoot);
    ASSERT_EQ(Singleton::instance.get(), managers->component<Singleton>());

    // A scene change requested during a frame happens at its end.
    w.loadScene("Town Scene");
    w.step(1.f / 60.f);
    EXPECT_EQ(w.activeScene(), "Town Scene");
    EXPECT_FALSE(oldRoot);
    EXPECT_TRUE(w.findPath("Town Scene Root/Child"));
    EXPECT_TRUE(managers);                      // the survivor, with its children
    EXPECT_TRUE(w.findPath("Managers/Audio"));
    EXPECT_EQ(Singleton::creations, 2);

    // The new scene's duplicate destroyed its own object at the end of the next frame.
    w.step(1.f / 60.f);
    int managerObjects = 0;
    w.visit([&](GameObject& g) {
        managerObjects += g.name() == "Managers";
        return true;
    });
    EXPECT_EQ(managerObjects, 1);
    EXPECT_TRUE(managers);
    EXPECT_EQ(Singleton::instance.get(), managers->component<Singleton>());

    // Back to the first scene: still one manager, the first one.
    ASSERT_TRUE(w.loadSceneNow("MainMenu"));
    w.step(1.f / 60.f);
    EXPECT_EQ(w.findComponents<Singleton>(true).size(), 1u);
    EXPECT_TRUE(managers);
    EXPECT_FALSE(w.findPath("Town Scene Root"));
    EXPECT_TRUE(w.findPath("MainMenu Root/Child"));
}

// The end of the world: every object goes first (its destroy callback may still use the
// systems), then the systems in reverse order of creation. While one is destroyed it finds the
// systems made before it, but neither itself nor one made after it (already gone): a system's
// destructor can unhook itself from an earlier one, as the input recorder does from the input.
template <int N>
struct TeardownProbe : System {
    explicit TeardownProbe(World& w) : w_(w) {}
    ~TeardownProbe() override {
        std::string seen;
        if (w_.findSystem<TeardownProbe<0>>()) seen += '0';
        if (w_.findSystem<TeardownProbe<1>>()) seen += '1';
        if (w_.findSystem<TeardownProbe<2>>()) seen += '2';
        rec("sys" + std::to_string(N) + " sees [" + seen + "]");
    }
    World& w_;
};

struct UsesSystemsAtDestroy : Component {
    void onDestroy() override { rec(std::string("object sees sys1: ") + (world().findSystem<TeardownProbe<1>>() ? "yes" : "no")); }
};

TEST(WorldTeardown, ObjectsFirstThenSystemsInReverseOrderOfCreationEachUnregisteredFirst) {
    std::vector<std::string> log;
    g_rec = &log;
    {
        World w;
        w.system<TeardownProbe<1>>();
        w.system<TeardownProbe<0>>();  // the order of creation, not of the types, counts
        w.createObject("user").addComponent<UsesSystemsAtDestroy>();
        w.system<TeardownProbe<2>>();
        w.step(1.f / 60.f);
    }
    g_rec = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"object sees sys1: yes", "sys2 sees [01]", "sys0 sees [1]", "sys1 sees []"}));
}

}  // namespace
