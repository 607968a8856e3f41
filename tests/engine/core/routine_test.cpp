/*
 * Checks the coroutine routines that a component starts and World::step drives: when they resume,
 * how waits measure time, and what stops them. The components here write to a log as they run, so
 * a test reads the order of events from the entries. A routine runs up to its first wait inside
 * startRoutine and goes on from there in later frames. The scheduler's count shows whether stopped
 * and finished routines have really been dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

struct Runner : Component {
    std::vector<std::string> log;
    // Logs n steps and then "done", which comes only on the resume after the last wait: Steps(3)
    // logs step0 at the start and needs three frames to finish.
    Routine Steps(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("step" + std::to_string(i));
            co_await nextFrame();
        }
        log.push_back("done");
    }
    Routine Wait(double s, bool real) {
        log.push_back("begin");
        if (real) co_await waitRealSeconds(s);
        else co_await waitSeconds(s);
        log.push_back("end");
    }
    // Two waits keep the awaiting Parent suspended for more than a single frame.
    Routine Child() {
        log.push_back("child");
        co_await nextFrame();
        co_await nextFrame();
        log.push_back("child done");
    }
    Routine Parent() {
        log.push_back("parent");
        co_await Child();
        log.push_back("parent done");
    }
    // Waits for a routine that was started separately, whereas Parent starts its sub-routine by
    // awaiting it.
    Routine WaitOther(RoutineHandle h) {
        co_await h;
        log.push_back("other finished");
    }
    Routine EndOfFrame() {
        co_await endOfFrame();
        log.push_back("eof");
    }
};

class Routines : public ::testing::Test {
protected:
    // Must be declared before r, whose initialiser creates its object in this world; members are
    // initialised in order of declaration.
    World w;
    Runner& r = w.createObject("r").addComponent<Runner>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.f / 60);
    }
};

TEST_F(Routines, FirstStepRunsInsideStart) {
    RoutineHandle h = r.startRoutine(r.Steps(3));
    EXPECT_EQ(r.log, (std::vector<std::string>{"step0"}));
    EXPECT_TRUE(r.isRoutineRunning(h));
    frames(3);
    EXPECT_EQ(r.log, (std::vector<std::string>{"step0", "step1", "step2", "done"}));
    EXPECT_FALSE(r.isRoutineRunning(h));
}

struct WaitCase {
    const char* name;
    bool real;
    float timeScale;
    bool expectDone;
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ScaledWaitsFreezeAtZeroRealWaitsDoNot) {
    const WaitCase& c = GetParam();
    w.clock().timeScale = c.timeScale;
    r.startRoutine(r.Wait(0.5, c.real));
    // At scale 1 the 40 frames pass the 0.5 s wait; at scale 0.5 only about 0.33 s of scaled time
    // goes by, and at 0 none, so there only the real-time wait ends.
    frames(40);  // 0.66 s of real time
    bool done = !r.log.empty() && r.log.back() == "end";
    EXPECT_EQ(done, c.expectDone);
}

// The last argument turns the case's name into the test's suffix, so the names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(All, RoutineWaits,
                         ::testing::Values(WaitCase{"scaled", false, 1.f, true}, WaitCase{"scaledFrozen", false, 0.f, false},
                                           WaitCase{"realFrozen", true, 0.f, true}, WaitCase{"scaledHalf", false, 0.5f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Routines, ScaledWaitTakesItsFramesExactly) {
    r.startRoutine(r.Wait(0.2, false));
    // Eleven frames make about 0.183 s, still short of 0.2 s. Rounding in the float frame time
    // must neither save a frame nor cost one.
    frames(11);
    EXPECT_EQ(r.log.back(), "begin");
    frames(1);  // 12 frames of 1/60 s are 0.2 s
    EXPECT_EQ(r.log.back(), "end");
}

TEST_F(Routines, StopByHandleFreesAndStoppingTwiceIsHarmless) {
    RoutineHandle h = r.startRoutine(r.Steps(10));
    frames(2);
    r.stopRoutine(h);
    // By now the handle refers to a routine that has gone; the second stop must do nothing.
    r.stopRoutine(h);
    size_t n = r.log.size();
    frames(3);
    EXPECT_EQ(r.log.size(), n);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, WaitingForAnotherRoutineAndSubRoutines) {
    RoutineHandle a = r.startRoutine(r.Steps(2));
    r.startRoutine(r.WaitOther(a));
    r.startRoutine(r.Parent());
    // Steps(2) and Child each need two frames after their start. The two frames more leave room
    // for the waiting routines to resume, as only the order is checked, not the exact frame.
    frames(4);
    auto has = [&](const std::string& s) { return std::find(r.log.begin(), r.log.end(), s) != r.log.end(); };
    EXPECT_TRUE(has("other finished"));
    EXPECT_TRUE(has("parent done"));
    // A missing entry would give the log's size, so the checks that the entries exist come first.
    auto pos = [&](const std::string& s) { return std::find(r.log.begin(), r.log.end(), s) - r.log.begin(); };
    EXPECT_LT(pos("done"), pos("other finished"));
    EXPECT_LT(pos("child done"), pos("parent done"));
}

struct Nested : Component {
    std::vector<std::string> log;
    // Never ends by itself, so the entries that follow the awaits in Middle and Top could appear
    // only if a stop wrongly let the parents carry on.
    Routine Leaf() {
        for (;;) {
            log.push_back("leaf");
            co_await nextFrame();
        }
    }
    Routine Middle() {
        co_await Leaf();
        log.push_back("middle after leaf");
    }
    Routine Top() {
        co_await Middle();
        log.push_back("top after middle");
    }
};

TEST_F(Routines, SubRoutinesStopWithTheirParent) {
    auto& n = w.createObject("n").addComponent<Nested>();
    RoutineHandle top = n.startRoutine(n.Top());
    frames(2);
    // The first "leaf" is logged within startRoutine, through Top and Middle, and each of the two
    // frames adds one.
    EXPECT_EQ(n.log, (std::vector<std::string>{"leaf", "leaf", "leaf"}));
    // Each level counts as a routine of its own: Top, Middle and Leaf.
    EXPECT_EQ(w.scheduler().count(), 3u);
    n.stopRoutine(top);
    frames(3);
    EXPECT_EQ(n.log.size(), 3u) << "the sub-routines stopped with their parent";
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, DeactivateAndDestroyStopRoutines) {
    r.startRoutine(r.Steps(100));
    r.gameObject().setActive(false);
    // Checked with no frame in between: deactivating stops the routines at once.
    EXPECT_EQ(w.scheduler().count(), 0u);
    r.gameObject().setActive(true);
    EXPECT_EQ(w.scheduler().count(), 0u) << "reactivating does not restart routines";
    r.startRoutine(r.Steps(100));
    w.destroy(r.gameObject());
    frames(1);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, InactiveObjectCannotStartRoutines) {
    r.gameObject().setActive(false);
    // The handle comes back empty, and the empty log shows that calling Steps only creates the
    // routine without running its first step.
    EXPECT_FALSE(r.startRoutine(r.Steps(2)));
    EXPECT_TRUE(r.log.empty());
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
    r.startRoutine(r.EndOfFrame());
    frames(1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"eof"}));
}

// The scheduler keeps each owner's routines apart: stopping one owner's stops those only, also
// after many of its short routines have come and gone, and many owners stop independently.
TEST_F(Routines, StoppingAnOwnerStopsItsRoutinesOnly) {
    Runner& other = w.createObject("other").addComponent<Runner>();
    RoutineHandle keep = other.startRoutine(other.Steps(1000));
    RoutineHandle longOne = r.startRoutine(r.Steps(1000));
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 10; ++i) r.startRoutine(r.Steps(1));
        // A Steps(1) routine ends in the frame after its start, so all ten are gone before the
        // next round.
        frames(2);
    }
    std::vector<RoutineHandle> mine;
    for (int i = 0; i < 5; ++i) mine.push_back(r.startRoutine(r.Steps(1000)));
    // One of the other owner, the long one and the five just started; the 200 short ones have left
    // nothing.
    EXPECT_EQ(w.scheduler().count(), 7u);
    r.stopAllRoutines();
    EXPECT_FALSE(r.isRoutineRunning(longOne));
    for (RoutineHandle h : mine) EXPECT_FALSE(r.isRoutineRunning(h));
    EXPECT_TRUE(other.isRoutineRunning(keep));
    EXPECT_EQ(w.scheduler().count(), 1u);

    // Objects torn down in any order stop exactly their own routines.
    std::vector<Runner*> runners;
    for (int i = 0; i < 50; ++i) {
        runners.push_back(&w.createObject("n" + std::to_string(i)).addComponent<Runner>());
        runners.back()->startRoutine(runners.back()->Steps(1000));
    }
    for (int i = 0; i < 50; i += 2) w.destroyImmediate(runners[size_t(i)]->gameObject());
    // The 25 runners with odd numbers and the other owner's routine remain.
    EXPECT_EQ(w.scheduler().count(), 26u);
    for (int i = 1; i < 50; i += 2) EXPECT_EQ(runners[size_t(i)]->log.size(), 1u);
    frames(1);
    // Exactly one entry more: the survivors were neither stopped nor stepped twice.
    for (int i = 1; i < 50; i += 2) EXPECT_EQ(runners[size_t(i)]->log.size(), 2u);
    EXPECT_TRUE(other.isRoutineRunning(keep));
}

// A routine that deactivates its own object mid-step must not be freed while it runs.
struct SelfStopper : Component {
    bool after = false;
    Routine Co() {
        co_await nextFrame();
        gameObject().setActive(false);
        after = true;  // still runs: the stop takes effect at the next suspension
        co_await nextFrame();
        ADD_FAILURE() << "resumed after being stopped";
    }
};

TEST_F(Routines, RoutineStoppingItselfIsSafe) {
    auto& s = w.createObject("s").addComponent<SelfStopper>();
    s.startRoutine(s.Co());
    // The first frame runs the deactivation and the line after it; the other two would reach the
    // failure if the routine were resumed.
    frames(3);
    EXPECT_TRUE(s.after);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

}  // namespace
