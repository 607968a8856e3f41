/*
 * Steps small worlds at a fixed rate and checks what clip playback writes into component fields,
 * how fades and layers share weight, how boolean parameters choose states, and how clip files are
 * parsed. The playback tests add linear ramps or constant clips, start them and step the world; a
 * field shows a new value only after a step. Time is counted in whole frames, so expected numbers
 * follow from frames divided by 60.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

// Probe with two separate fields: while a ramp writes one, the other shows stray writes or lets a
// second layer play without blending.
struct Sway : Component {
    float amount = 0;
    float other = 0;
};

// The registry outlives each test while the fixture asks again before every one, so the flag keeps
// the type from being added twice. The strings are what a curve's component and field are matched
// against.
void registerSway() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::instance().add<Sway>("TestSway").field("amount", &Sway::amount).field("other", &Sway::other);
}

// A clip whose curve drives TestSway.amount (or `field`) from `from` to `to` over `length`.
std::shared_ptr<AnimClip> ramp(const char* name, float from, float to, float length = 1.f,
                               WrapMode wrap = WrapMode::Default, const char* field = "amount") {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    AnimCurve curve;
    curve.component = "TestSway";
    curve.field = field;
    // Values between the two keys are linear. Equal ends make a constant clip, which the fade
    // tests use so that the field shows the weights alone.
    curve.keys = {{0, from}, {length, to}};
    c->curves.push_back(curve);
    return c;
}

// Each test gets a fresh world with one object that carries the probe and the animation. The world
// owns them, so the raw pointers are valid only until the component is destroyed.
class Anim : public ::testing::Test {
protected:
    void SetUp() override {
        registerSway();
        go = &w.createObject("Model");
        sway = &go->addComponent<Sway>();
        anim = &go->addComponent<LegacyAnimation>();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    World w;
    GameObject* go = nullptr;
    Sway* sway = nullptr;
    LegacyAnimation* anim = nullptr;
};

TEST_F(Anim, ClipDrivesAFloatFieldAtItsSpeed) {
    anim->addClip(ramp("Rise", 0, 10, 1.f, WrapMode::ClampForever));
    ASSERT_TRUE(anim->play("Rise"));
    steps(30);
    EXPECT_NEAR(sway->amount, 5.f, 1e-3);
    // Time already played is kept: 0.5 s plus 6 frames at double speed, 0.2 s, makes 0.7 s and so
    // 7.
    anim->state("Rise")->speed = 2.f;
    steps(6);  // 0.1 s at double speed
    EXPECT_NEAR(sway->amount, 7.f, 1e-3);
    steps(60);
    EXPECT_NEAR(sway->amount, 10.f, 1e-4);
    EXPECT_TRUE(anim->isPlaying("Rise"));  // clamp-forever keeps playing
    EXPECT_EQ(sway->other, 0.f);
}

// A curve keeps to the component it found only while that component lives: a replacement of
// the same type is driven from the next frame on, and a curve whose object is missing waits for
// it without a warning.
TEST_F(Anim, CurvesFollowAReplacedComponentAndAnObjectThatComesLater) {
    auto clip = ramp("Rise", 0, 10, 1.f, WrapMode::ClampForever);
    AnimCurve child = clip->curves[0];
    child.path = "Later";
    clip->curves.push_back(child);
    anim->addClip(clip);
    ASSERT_TRUE(anim->play("Rise"));
    steps(30);
    EXPECT_NEAR(sway->amount, 5.f, 1e-3);
    // From here sway dangles; the checks below use the new components only.
    w.destroyImmediate(*sway);
    Sway& second = go->addComponent<Sway>();
    GameObject& later = w.createObject("Later", &go->transform());
    Sway& third = later.addComponent<Sway>();
    // Clip time ran on through the swap: 36 frames are 0.6 s, so both targets show 6, not the 1 of
    // a restart.
    steps(6);
    EXPECT_NEAR(second.amount, 6.f, 1e-3);
    EXPECT_NEAR(third.amount, 6.f, 1e-3);
    EXPECT_FALSE(Log::contains("cannot be applied"));
}

TEST_F(Anim, WrapModes) {
    // Looping for 90 frames is 1.5 s, which wraps to 0.5 s and gives 5. Ping-pong for 72 frames is
    // 1.2 s, so the way back has reached 0.8 s and gives 8. Once has written its end value and
    // stopped by frame 60.
    struct Case {
        WrapMode mode;
        int frames;
        float value;
        bool playing;
    };
    // A 1 s ramp 0 -> 10, sampled after `frames` frames.
    for (Case c : {Case{WrapMode::Once, 30, 5.f, true}, Case{WrapMode::Once, 60, 10.f, false},
                   Case{WrapMode::Loop, 90, 5.f, true}, Case{WrapMode::PingPong, 90, 5.f, true},
                   Case{WrapMode::PingPong, 72, 8.f, true}, Case{WrapMode::ClampForever, 120, 10.f, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " after " << c.frames);
        anim->stop();
        anim->addClip(ramp("Ramp", 0, 10));
        anim->state("Ramp")->wrapMode = c.mode;
        // Outside the ramp's range, so a value left by the previous case cannot pass: two cases in
        // a row expect 5.
        sway->amount = -1;
        anim->play("Ramp");
        steps(c.frames);
        EXPECT_NEAR(sway->amount, c.value, 1e-3);
        EXPECT_EQ(anim->isPlaying("Ramp"), c.playing);
        EXPECT_EQ(anim->isPlaying(), c.playing);
    }
}

TEST_F(Anim, ComponentWrapModeAppliesToDefaultStates) {
    anim->addClip(ramp("Ramp", 0, 10));
    // The state keeps its default mode, so the component's decides: 90 frames wrap to 0.5 s, where
    // a clip played once would have stopped.
    anim->wrapMode = WrapMode::Loop;
    anim->play("Ramp");
    steps(90);
    EXPECT_TRUE(anim->isPlaying("Ramp"));
    EXPECT_NEAR(sway->amount, 5.f, 1e-3);
}

TEST_F(Anim, CrossFadeWeightsMoveLinearlyOverTheFade) {
    struct Case {
        float fade;  // < 0: the default fade length
        float expectedLength;
    };
    for (Case c : {Case{-1.f, 0.3f}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(c.fade);
        anim->stop();
        anim->addClip(ramp("Idle", 2, 2, 1.f, WrapMode::Loop));
        anim->addClip(ramp("Walk", 8, 8, 1.f, WrapMode::Loop));
        anim->play("Idle");
        steps(5);
        EXPECT_NEAR(sway->amount, 2.f, 1e-5);
        if (c.fade < 0) anim->crossFade("Walk");
        else anim->crossFade("Walk", c.fade);
        // Rounded, because the quotient of two floats may fall just under a whole number and a
        // plain cast would lose a frame.
        int frames = int(std::lround(c.expectedLength / kDt));
        // Ends one frame before the fade does, since Idle must still play here and must have
        // stopped after the last step.
        for (int k = 1; k < frames; ++k) {
            steps(1);
            float t = k * kDt / c.expectedLength;
            ASSERT_NEAR(anim->weight("Walk"), t, 1e-4) << "frame " << k;
            ASSERT_NEAR(anim->weight("Idle"), 1 - t, 1e-4) << "frame " << k;
            // Halfway through the short fade, at frame 9 of 18, t is 0.5 and the field is 2 * 0.5
            // + 8 * 0.5 = 5.
            ASSERT_NEAR(sway->amount, 2 * (1 - t) + 8 * t, 1e-3) << "frame " << k;
            ASSERT_TRUE(anim->isPlaying("Idle"));
        }
        steps(1);
        EXPECT_NEAR(anim->weight("Walk"), 1.f, 1e-5);
        EXPECT_FALSE(anim->isPlaying("Idle"));
        EXPECT_NEAR(sway->amount, 8.f, 1e-4);
    }
}

TEST_F(Anim, PlayStopsItsLayerAndDoesNotRewind) {
    anim->addClip(ramp("A", 0, 10, 1.f, WrapMode::Loop));
    anim->addClip(ramp("B", 0, 10, 1.f, WrapMode::Loop));
    anim->addClip(ramp("Top", 0, 10, 1.f, WrapMode::Loop, "other"));
    anim->state("Top")->layer = 1;
    anim->play("A");
    anim->play("Top");
    steps(30);
    anim->play("A");  // already playing: continues
    steps(6);
    // 30 + 6 frames are 0.6 s; a rewind by the second play call would leave 1 here.
    EXPECT_NEAR(sway->amount, 6.f, 1e-3);
    anim->play("B");  // same layer: A stops; the other layer plays on
    EXPECT_FALSE(anim->isPlaying("A"));
    EXPECT_TRUE(anim->isPlaying("Top"));
    steps(6);
    // B began at 0 and ran 6 frames, giving 1; Top has run 42 without a break, giving 7.
    EXPECT_NEAR(sway->amount, 1.f, 1e-3);
    EXPECT_NEAR(sway->other, 7.f, 1e-3);
    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
    LogCapture log;
    EXPECT_FALSE(anim->play("Nope"));
    EXPECT_TRUE(log.contains("no clip named 'Nope'"));
}

TEST_F(Anim, HigherLayerTakesWeightFirst) {
    anim->addClip(ramp("Base", 4, 4, 1.f, WrapMode::Loop));
    anim->addClip(ramp("Over", 10, 10, 1.f, WrapMode::Loop));
    anim->state("Over")->layer = 1;
    anim->play("Base");
    // The fade adds 1/60 of weight a frame; after 15 frames the field is 0.25 * 10 + 0.75 * 4 =
    // 5.5.
    anim->crossFade("Over", 1.f);
    steps(15);  // Over at weight 0.25, Base gets the remaining 0.75
    EXPECT_NEAR(sway->amount, 0.25f * 10 + 0.75f * 4, 1e-3);
    steps(45);
    EXPECT_NEAR(sway->amount, 10.f, 1e-4);
    EXPECT_TRUE(anim->isPlaying("Base"));  // another layer: not faded out
}

TEST_F(Anim, DefaultClipPlaysOnFirstFrameAndSetterCurves) {
    GameObject& g = w.createObject("Body");
    auto& a = g.addComponent<LegacyAnimation>();
    auto clip = std::make_shared<AnimClip>();
    clip->name = "Fall";
    clip->length = 0.5f;
    float seen = -1;
    AnimCurve c;
    c.keys = {{0, 0}, {0.5f, 90}};
    c.setter = [&](GameObject& o, float v) {
        EXPECT_EQ(&o, &g);
        seen = v;
    };
    clip->curves.push_back(c);
    // No play call follows; the first step starts this clip, and 15 frames, 0.25 s, reach half of
    // 90.
    a.defaultClip = clip;
    steps(15);
    EXPECT_NEAR(seen, 45.f, 1e-3);
    steps(30);
    EXPECT_NEAR(seen, 90.f, 1e-3);
    EXPECT_FALSE(a.isPlaying());  // Once by default
}

TEST_F(Anim, BadCurvesWarnOnce) {
    anim->addClip(ramp("Bad", 0, 1, 1.f, WrapMode::Loop, "nope"));
    LogCapture log;
    anim->play("Bad");
    steps(3);
    auto lines = log.lines();
    int n = 0;
    // Adds 1 for each matching line. A warning on every frame would count 3.
    for (auto& l : lines) n += l.text.find("has no field 'nope'") != std::string::npos;
    EXPECT_EQ(n, 1) << log.text();
}

TEST(AnimatorParams, BooleansAndStates) {
    World w;
    GameObject& go = w.createObject("Soldier");
    auto& an = go.addComponent<Animator>();
    EXPECT_FALSE(an.getBool("Walk"));
    an.setBool("Walk", true);  // undeclared parameters are free while none are declared
    EXPECT_TRUE(an.getBool("Walk"));
    an.setBool("Walk", false);
    EXPECT_FALSE(an.getBool("Walk"));

    an.parameters = {"Idle", "Walk", "Run", "Attacking"};
    an.parameterStates = {"idle", "walk", "run", ""};
    LogCapture log;
    an.setBool("Jump", true);
    an.setBool("Jump", true);
    EXPECT_FALSE(an.getBool("Jump"));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("no parameter named 'Jump'"), std::string::npos);

    // The third case sets Walk and Run together: walk wins, the earlier of the two in the list.
    struct Case {
        bool idle, walk, run;
        const char* state;
    };
    for (Case c : {Case{true, false, false, "idle"}, Case{false, true, false, "walk"}, Case{false, true, true, "walk"},
                   Case{false, false, true, "run"}, Case{false, false, false, ""}}) {
        an.setBool("Idle", c.idle);
        an.setBool("Walk", c.walk);
        an.setBool("Run", c.run);
        EXPECT_EQ(an.currentState(), c.state);
    }
}

TEST(AnimatorParams, DrivesLegacyClipsOncePerFrame) {
    // This test has no fixture, so it must register the probe type itself before a curve looks it
    // up.
    registerSway();
    World w;
    GameObject& go = w.createObject("Soldier");
    auto& sway = go.addComponent<Sway>();
    auto& anim = go.addComponent<LegacyAnimation>();
    anim.addClip(ramp("idle", 1, 1, 1.f, WrapMode::Loop));
    anim.addClip(ramp("walk", 5, 5, 1.f, WrapMode::Loop));
    auto& an = go.addComponent<Animator>();
    an.parameters = {"Idle", "Walk"};
    an.parameterStates = {"idle", "walk"};
    // A quarter second is 15 frames, exactly the steps taken after the switch to Walk, so the fade
    // has just ended when the weights are checked.
    an.transitionLength = 0.25f;
    an.setBool("Idle", true);
    w.step(kDt);
    EXPECT_TRUE(anim.isPlaying("idle"));
    an.setBool("Idle", false);
    an.setBool("Walk", true);
    for (int i = 0; i < 15; ++i) w.step(kDt);
    EXPECT_TRUE(anim.isPlaying("walk"));
    EXPECT_NEAR(anim.weight("walk"), 1.f, 1e-4);
    EXPECT_FALSE(anim.isPlaying("idle"));
    EXPECT_NEAR(sway.amount, 5.f, 1e-4);
}

TEST(AnimClipFile, ParsesAndNamesFaults) {
    std::string err;
    auto c = AnimClip::fromJson(R"({"length": 2, "wrapMode": "PingPong", "speed": 0.5,
        "curves": [{"path": "Head", "component": "CameraControl", "field": "CameraYawAmt", "keys": [[0, 0], [1, 3]]}]})",
                                "Anims/Sway.anim.json", err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->length, 2.f);
    EXPECT_EQ(c->wrapMode, WrapMode::PingPong);
    EXPECT_EQ(c->speed, 0.5f);
    ASSERT_EQ(c->curves.size(), 1u);
    EXPECT_EQ(c->curves[0].path, "Head");
    EXPECT_NEAR(c->curves[0].evaluate(0.5f), 1.5f, 1e-6);
    EXPECT_EQ(c->curves[0].evaluate(7.f), 3.f);

    // Each expected fault starts with the path to the bad value; /curves/0/keys/1 is the second
    // key, whose time 0 follows 1.
    struct Case {
        const char* text;
        const char* fault;
    };
    for (Case k : {Case{"{", "/: not valid JSON"}, Case{R"({"length": "x"})", "/length: expected a number"},
                   Case{R"({"wrapMode": "Sometimes"})", "/wrapMode: expected"},
                   Case{R"({"loop": true})", "/loop: unknown field"},
                   Case{R"({"curves": [{"component": "A", "field": "b", "keys": [[1, 0], [0, 1]]}]})",
                        "/curves/0/keys/1: key times must ascend"},
                   Case{R"({"curves": [{"field": "b"}]})", "/curves/0/component: missing"},
                   Case{R"({"curves": [{"component": "A", "field": "b", "keys": [[0]]}]})",
                        "/curves/0/keys/0: expected [time, value]"}}) {
        EXPECT_FALSE(AnimClip::fromJson(k.text, "Anims/Bad.anim.json", err));
        EXPECT_NE(err.find(std::string("Anims/Bad.anim.json: ") + k.fault), std::string::npos) << err;
    }
}

}  // namespace

// Seen from afar (or from behind) an animation is sampled less often, with the time it skipped:
// whenever the far one samples, it shows the very value the near one shows; it samples only a
// share of the frames; and once the viewer comes near it samples every frame again.
TEST_F(Anim, AFarAnimationIsSampledLessOftenAndReachesTheSamePose) {
    GameObject& eye = w.createObject("Eye");
    w.system<AnimationSystem>().setViewer(Handle<Transform>(eye.transform()));
    GameObject& far = w.createObject("Far");
    far.transform().setPosition({0, 0, 100});
    Sway& farSway = far.addComponent<Sway>();
    auto& farAnim = far.addComponent<LegacyAnimation>();
    for (LegacyAnimation* a : {anim, &farAnim}) {
        a->addClip(ramp("Rise", 0, 10, 2.f, WrapMode::Loop));
        a->addClip(ramp("Fall", 10, 0, 1.f, WrapMode::Loop));
        ASSERT_TRUE(a->play("Rise"));
    }
    int farSamples = 0;
    float last = farSway.amount, nearBefore = sway->amount;
    for (int i = 0; i < 120; ++i) {
        // A fade started between two samples starts from the pose of the frame before it.
        if (i == 40)
            for (LegacyAnimation* a : {anim, &farAnim}) a->crossFade("Fall", 0.5f);
        steps(1);
        // A sample is recognised by a changed value, which is why both clips are sloped: a
        // constant one would hide its samples.
        if (farSway.amount != last) {
            ++farSamples;
            // At the fade's frame the far one shows the pose from the frame before, so the near
            // value saved then is the one to match.
            const float near = i == 40 ? nearBefore : sway->amount;
            EXPECT_NEAR(farSway.amount, near, 1e-4) << "frame " << i;
        }
        last = farSway.amount;
        nearBefore = sway->amount;
    }
    // 120 frames at one sample in four give about 30; the bounds leave room for where the count
    // starts and for the extra sample.
    EXPECT_GE(farSamples, 25);
    EXPECT_LE(farSamples, 32);  // every fourth frame, and once at the fade
    const AnimationSystem& system = w.system<AnimationSystem>();
    // Distance and direction both count: 30 ahead is sampled every second frame, 30 behind every
    // fourth, and 5 away every frame either way.
    EXPECT_EQ(system.sampleEvery(far.transform().position()), 4);
    EXPECT_EQ(system.sampleEvery({0, 0, 30}), 2);
    EXPECT_EQ(system.sampleEvery({0, 0, -30}), 4);  // behind
    EXPECT_EQ(system.sampleEvery({0, 0, -5}), 1);   // just behind
    EXPECT_EQ(system.sampleEvery({0, 0, 5}), 1);

    far.transform().setPosition({0, 0, 10});
    // One step goes unchecked so the far animation can take up its new rate before each frame must
    // match.
    steps(1);
    for (int i = 0; i < 10; ++i) {
        steps(1);
        EXPECT_NEAR(farSway.amount, sway->amount, 1e-4) << "frame " << i;
    }
}
