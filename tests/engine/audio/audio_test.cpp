/*
 * Exercises the audio engine through a real World: tests set fields on an AudioSource, advance the
 * world in fixed frames, then read back playing state, applied gain, voice counts or rendered
 * peaks. Timing and gain tests run in both Loopback and Silent mode, so the two must agree to the
 * frame. Tests of the mixer's output run in Loopback alone and compare levels as ratios to a
 * measured full level. The last group needs no world and checks WAV parsing, its error texts and
 * loading by resource path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// One frame at 60 per second, so a clip's frame count is its seconds times 60: 0.25 s is 15 steps.
constexpr float kDt = 1.f / 60.f;

class Audio : public ::testing::TestWithParam<AudioMode> {
protected:
    // The mode is requested before the world is asked for its system, and the assertion ends the
    // test if the system came up in another one.
    void SetUp() override {
        AudioSystem::setRequestedMode(GetParam());
        sys = &w.system<AudioSystem>();
        ASSERT_EQ(sys->mode(), GetParam());
    }
    // The request is static state, so it is cleared here or it would carry over into the next
    // test.
    void TearDown() override { AudioSystem::clearRequestedMode(); }
    // Makes a source that starts on an explicit play() alone: playOnCreate is turned off before
    // the clip is assigned. The world owns the object, so the reference is good while that object
    // lives.
    AudioSource& source(const std::shared_ptr<AudioClip>& clip, const char* name = "Speaker") {
        GameObject& go = w.createObject(name);
        auto& s = go.addComponent<AudioSource>();
        s.playOnCreate = false;
        s.clip = clip;
        return s;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    World w;
    AudioSystem* sys = nullptr;
};

// A separate fixture type lets these tests be instantiated with their own list of modes, without
// Silent.
class Loopback : public Audio {};

// A clip of a whole number of frames plays exactly that many frames, scaled by pitch.
TEST_P(Audio, SourcePlaysForItsClipLengthInFrames) {
    struct Case {
        float seconds, pitch;
        int frames;
    };
    // Expected frames are seconds * 60 / pitch: 0.5 s at pitch 2 is 30 / 2 = 15.
    for (Case c : {Case{0.5f, 1.f, 30}, Case{0.25f, 1.f, 15}, Case{0.5f, 2.f, 15}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at pitch " << c.pitch);
        auto clip = AudioClip::tone(440, c.seconds);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds);
        AudioSource& s = source(clip);
        s.pitch = c.pitch;
        s.play();
        EXPECT_TRUE(s.isPlaying());
        // Stopping one frame short and then taking a single step pins the end to an exact frame,
        // neither early nor late.
        steps(c.frames - 1);
        EXPECT_TRUE(s.isPlaying());
        steps(1);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(sys->activeVoices(), 0);
    }
}

TEST_P(Audio, LoopingPlaysOnUntilStopped) {
    // 0.1 s is 6 frames, so the 60 steps below run through the clip ten times.
    AudioSource& s = source(AudioClip::tone(440, 0.1f));
    s.loop = true;
    s.play();
    steps(60);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    // stop() shows at once, before any step; the step after it checks that the next update does
    // not bring the loop back.
    EXPECT_FALSE(s.isPlaying());
    steps(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(Audio, PlayOnCreateAndDisablingStops) {
    GameObject& go = w.createObject("Music");
    auto& s = go.addComponent<AudioSource>();  // no clip yet: nothing plays
    EXPECT_FALSE(s.isPlaying());
    s.clip = AudioClip::tone(220, 1.f);
    // The clip came too late for the first enable, so the object goes off and on to give the
    // source another one.
    go.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    go.setActive(true);  // enabled again with a clip: plays on its own
    EXPECT_TRUE(s.isPlaying());
    go.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    LogCapture log;
    s.play();  // an inactive source refuses
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.contains("cannot play"));
}

TEST_P(Audio, OneShotScalesVolumeAndStopEndsIt) {
    AudioSource& s = source(nullptr);
    s.volume = 0.5f;
    s.playOneShot(nullptr);  // a missing clip does nothing
    EXPECT_FALSE(s.isPlaying());
    // The scale multiplies the source's volume: 0.8 / 0.5 = 1.6, and 0.5 * 1.6 gives the 0.8
    // expected below. A scale above 1 must therefore not be clamped before the product is taken.
    s.playOneShot(AudioClip::tone(440, 0.5f), 0.8f / s.volume);
    EXPECT_TRUE(s.isPlaying());
    steps(1);
    EXPECT_NEAR(s.appliedGain(), 0.8f, 1e-5);
    // With the step above this makes 29 frames; the next one is the 30th and ends the 0.5 s clip.
    steps(28);
    EXPECT_TRUE(s.isPlaying());
    steps(1);
    EXPECT_FALSE(s.isPlaying());

    // One-shots overlap instead of replacing each other, each with a voice of its own, and a
    // single stop() has to end them both.
    s.playOneShot(AudioClip::tone(440, 0.5f));
    s.playOneShot(AudioClip::tone(440, 0.5f));
    EXPECT_EQ(sys->activeVoices(), 2);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(sys->activeVoices(), 0);
}

// Applied gain is the source's volume times the listener's, unless the source ignores the
// listener: sfx goes 0 then 0.5, while music stays at its own 0.6 throughout.
TEST_P(Audio, ListenerVolumeSilencesAllButIgnoringSources) {
    auto clip = AudioClip::tone(440, 2.f);
    AudioSource& sfx = source(clip, "Sfx");
    AudioSource& music = source(clip, "Music");
    music.ignoreListenerVolume = true;
    music.volume = 0.6f;
    sfx.play();
    music.play();
    AudioListener::setVolume(0.f);
    EXPECT_EQ(AudioListener::volume(), 0.f);
    steps(2);
    EXPECT_EQ(sfx.appliedGain(), 0.f);
    EXPECT_NEAR(music.appliedGain(), 0.6f, 1e-6);
    AudioListener::setVolume(0.5f);
    steps(1);
    EXPECT_NEAR(sfx.appliedGain(), 0.5f, 1e-6);
    EXPECT_NEAR(music.appliedGain(), 0.6f, 1e-6);
}

// Mute overrides the gain without touching the volume field, so unmuting must bring out the latest
// volume, 0.25, and not the 0.5 in force when it was muted.
TEST_P(Audio, MuteAndVolumeAreIndependent) {
    AudioSource& s = source(AudioClip::tone(440, 2.f));
    s.volume = 0.5f;
    s.play();
    s.mute = true;
    steps(1);
    EXPECT_EQ(s.appliedGain(), 0.f);
    EXPECT_EQ(s.volume, 0.5f);
    s.volume = 0.25f;  // changing volume while muted stays silent
    steps(1);
    EXPECT_EQ(s.appliedGain(), 0.f);
    s.mute = false;
    steps(1);
    EXPECT_NEAR(s.appliedGain(), 0.25f, 1e-6);
}

TEST_P(Audio, PlayClipAtPointFreesItself) {
    size_t before = w.objectCount();
    // A null clip yields an empty handle and must not leave an object behind, hence the count.
    EXPECT_FALSE(AudioSource::playClipAtPoint(nullptr, Vec3(0.f)));
    EXPECT_EQ(w.objectCount(), before);
    // The helper's object belongs to the world and the test holds just a handle, which can report
    // that the object is gone. 0.25 s is 15 frames: alive after 14, freed within the 15th step.
    Handle<AudioSource> h = AudioSource::playClipAtPoint(AudioClip::tone(440, 0.25f), Vec3(1, 2, 3), 0.7f);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->gameObject().name(), "One shot audio");
    EXPECT_EQ(h->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(h->spatialBlend, 1.f);
    EXPECT_EQ(h->volume, 0.7f);
    EXPECT_TRUE(h->isPlaying());
    steps(14);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->isPlaying());
    steps(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(w.objectCount(), before);
}

// Fifteen steps still finish a 15-frame clip, so voices have to advance by real step time and not
// by the scaled clock.
TEST_P(Audio, TimeScaleZeroDoesNotFreezeSound) {
    AudioSource& s = source(AudioClip::tone(440, 0.25f));
    w.clock().timeScale = 0.f;
    s.play();
    steps(15);
    EXPECT_FALSE(s.isPlaying());
}

// Switching the device (the window opened late) keeps sounds where they were.
TEST_P(Audio, SwitchingModeResumesVoices) {
    // Picks the opposite of the current mode, so the two parameters between them cover a switch in
    // each direction.
    AudioMode other = GetParam() == AudioMode::Loopback ? AudioMode::Silent : AudioMode::Loopback;
    AudioSource& s = source(AudioClip::tone(440, 0.5f));
    AudioSource& looped = source(AudioClip::tone(440, 0.1f));
    looped.loop = true;
    s.play();
    looped.play();
    steps(10);
    // The voice keeps its position over the switch: 10 frames before it and 20 after make the
    // clip's 30. A restart would leave it playing at the last check, with 10 frames to go.
    sys->setMode(other);
    EXPECT_EQ(sys->mode(), other);
    EXPECT_TRUE(s.isPlaying());
    steps(19);
    EXPECT_TRUE(s.isPlaying());
    steps(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    // Switching back must carry over the loop alone; the finished voice may not return, so one
    // voice is left.
    sys->setMode(GetParam());
    steps(30);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_EQ(sys->activeVoices(), 1);
}

// The lambda turns the mode into the test name's suffix, so a failure shows which mode broke.
INSTANTIATE_TEST_SUITE_P(Modes, Audio, ::testing::Values(AudioMode::Loopback, AudioMode::Silent),
                         [](const auto& p) { return p.param == AudioMode::Loopback ? "Loopback" : "Silent"; });

// --- what the mixer actually renders (loopback only) ---

TEST_P(Loopback, RenderedLevelFollowsGains) {
    auto clip = AudioClip::tone(440, 2.f, 0.5f);
    AudioSource& s = source(clip);
    s.play();
    steps(3);
    // The unscaled peak is the yardstick for the ratios below, which keeps the test independent of
    // the mixer's absolute output level. The assertion guards against dividing by near silence.
    float full = sys->lastFramePeak();
    ASSERT_GT(full, 0.1f);

    s.volume = 0.5f;
    // Peaks are read two steps after a change, so the measured frame is not the one in which the
    // change arrives.
    steps(2);
    EXPECT_NEAR(sys->lastFramePeak() / full, 0.5f, 0.02f);

    s.mute = true;
    steps(2);
    EXPECT_EQ(sys->lastFramePeak(), 0.f);
    s.mute = false;
    steps(2);
    EXPECT_NEAR(sys->lastFramePeak() / full, 0.5f, 0.02f);

    AudioListener::setVolume(0.f);
    steps(2);
    EXPECT_EQ(sys->lastFramePeak(), 0.f);
    // The listener is still at 0 here, so the level that returns is the source's own volume of
    // 0.5.
    s.ignoreListenerVolume = true;
    steps(2);
    EXPECT_NEAR(sys->lastFramePeak() / full, 0.5f, 0.02f);

    s.stop();
    steps(2);
    EXPECT_EQ(sys->lastFramePeak(), 0.f);
}

// A stalled frame is mixed in blocks: all of it is rendered, and its level is that of the sound.
TEST_P(Loopback, StalledFrameRendersItsWholeSpan) {
    // The clip must outlast the stall: 3 frames and 1.5 s use up about 1.55 of its 4 s, so it is
    // still playing afterwards.
    auto clip = AudioClip::tone(440, 4.f, 0.5f);
    AudioSource& s = source(clip);
    s.play();
    steps(3);
    const float full = sys->lastFramePeak();
    ASSERT_GT(full, 0.1f);
    const double before = sys->renderedSeconds();
    // One step of 1.5 s stands for 90 ordinary frames. The rendered time must grow by all of it,
    // not by some capped frame length.
    w.step(1.5f);
    EXPECT_NEAR(sys->renderedSeconds() - before, 1.5, 1e-6);
    EXPECT_NEAR(sys->lastFramePeak() / full, 1.f, 0.02f);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    w.step(1.5f);
    EXPECT_EQ(sys->lastFramePeak(), 0.f);
}

// Linear roll-off: full level up to minDistance, half way to maxDistance half, silent beyond.
TEST_P(Loopback, LinearRolloffBetweenMinAndMaxDistance) {
    GameObject& ear = w.createObject("Camera");
    ear.addComponent<AudioListener>();
    ear.transform().setPosition(Vec3(10, 0, 0));
    ear.transform().setEulerAngles(Vec3(0, 90, 0));  // facing +x
    auto clip = AudioClip::tone(440, 5.f, 0.5f);
    AudioSource& s = source(clip);
    s.spatialBlend = 1.f;
    s.rolloffMode = RolloffMode::Linear;
    // The source jumps between cases, and Doppler would read such jumps as speed and bend the
    // pitch.
    s.dopplerLevel = 0.f;
    s.minDistance = 1.f;
    s.maxDistance = 11.f;
    s.play();
    struct Case {
        float distance, level;
    };
    float full = 0;
    // Level is 1 - (distance - 1) / (11 - 1) between the two limits: at 6 it is 1 - 5/10 = 0.5, at
    // 8.5 it is 1 - 7.5/10 = 0.25. The full-level case has to come first, as it sets the reference
    // the others are divided by.
    for (Case c : {Case{0.5f, 1.f}, Case{6.f, 0.5f}, Case{8.5f, 0.25f}, Case{11.f, 0.f}, Case{20.f, 0.f}}) {
        SCOPED_TRACE(c.distance);
        s.transform().setPosition(Vec3(10 + c.distance, 0, 0));  // straight ahead
        steps(3);
        if (c.level == 1.f) full = sys->lastFramePeak();
        ASSERT_GT(full, 0.05f);
        EXPECT_NEAR(sys->lastFramePeak() / full, c.level, 0.02f);
    }
}

// Left and right: the engine's +x is the listener's right ear.
TEST_P(Loopback, PositionalSourcesPanToTheirSide) {
    GameObject& ear = w.createObject("Camera");
    ear.addComponent<AudioListener>();
    AudioSource& s = source(AudioClip::tone(440, 5.f, 0.5f));
    s.spatialBlend = 1.f;
    s.dopplerLevel = 0.f;
    s.transform().setPosition(Vec3(3, 0, 0));
    s.play();
    steps(3);
    // Channel 1 is the right ear and 0 the left. Asking for twice the level demands a clear pan
    // and not a rounding difference.
    EXPECT_GT(sys->lastFramePeak(1), 2 * sys->lastFramePeak(0));
    ear.transform().setEulerAngles(Vec3(0, 180, 0));  // turned round: now on the left
    steps(3);
    EXPECT_GT(sys->lastFramePeak(0), 2 * sys->lastFramePeak(1));
    ear.transform().setEulerAngles(Vec3(0, 0, 0));
    s.spatialBlend = 0.f;  // 2D: both ears alike
    steps(3);
    EXPECT_NEAR(sys->lastFramePeak(0), sys->lastFramePeak(1), 1e-3);
}

// Mixer sources are pooled, and a voice sends the mixer only the settings that changed: a voice
// on a recycled source still gets all of its own, not those the last voice left there.
TEST_P(Loopback, AVoiceOnARecycledMixerSourceGetsAllItsSettings) {
    GameObject& ear = w.createObject("Camera");
    ear.addComponent<AudioListener>();
    auto clip = AudioClip::tone(440, 5.f, 0.5f);
    AudioSource& flat = source(clip, "Flat");
    flat.play();
    steps(3);
    const float full = sys->lastFramePeak();
    ASSERT_GT(full, 0.05f);
    // Stopping and stepping gives the mixer source back, so the next voice can be given the same
    // one.
    flat.stop();
    steps(2);

    // Departs from the defaults in blend, roll-off, Doppler, distance and pitch, so a setting left
    // behind would show in the next voice. At 20 units it lies past its maxDistance of 11 and is
    // silent.
    AudioSource& far = source(clip, "Far");
    far.spatialBlend = 1.f;
    far.rolloffMode = RolloffMode::Linear;
    far.dopplerLevel = 0.f;
    far.maxDistance = 11.f;
    far.pitch = 0.5f;
    far.transform().setPosition(Vec3(20, 0, 0));
    far.play();
    steps(3);
    EXPECT_EQ(sys->lastFramePeak(), 0.f) << "beyond its roll-off";
    far.stop();
    steps(2);

    // Uses default settings. If the voice took these as already sent, it would inherit the
    // roll-off and come out silent or panned.
    AudioSource& again = source(clip, "Again");
    again.play();
    steps(3);
    EXPECT_NEAR(sys->lastFramePeak() / full, 1.f, 0.02f);
    EXPECT_NEAR(sys->lastFramePeak(0), sys->lastFramePeak(1), 1e-3) << "2D again";
}

INSTANTIATE_TEST_SUITE_P(Mixer, Loopback, ::testing::Values(AudioMode::Loopback));

// --- clips from files ---

TEST(AudioClipFile, WavRoundTripAndEightBit) {
    // Six values in two channels make three frames. Both 16-bit extremes and a negative value are
    // there to catch sign or clamping errors in the round trip.
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    auto clip = AudioClip::fromSamples(samples, 2, 22050, "pair");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 3);
    std::string err;
    auto back = AudioClip::fromWavBytes(clip->toWavBytes(), "pair.wav", err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->sampleRate(), 22050);
    EXPECT_EQ(back->samples(), samples);
    EXPECT_EQ(back->name(), "pair");
    EXPECT_FLOAT_EQ(back->length(), 3.f / 22050.f);

    // 8-bit unsigned mono: 128 is silence.
    std::vector<uint8_t> wav = clip->toWavBytes();
    // WAV numbers are little-endian, so the low byte goes first.
    auto put16 = [&](size_t at, uint16_t v) { wav[at] = uint8_t(v), wav[at + 1] = uint8_t(v >> 8); };
    put16(22, 1);   // channels
    put16(34, 8);   // bits
    // Cuts the file back to its 44 header bytes; the four samples pushed next are the whole data
    // chunk, and its length field at 40 is set to match.
    wav.resize(44);
    for (uint8_t b : {128, 255, 0, 128}) wav.push_back(b);
    wav[40] = 4, wav[41] = wav[42] = wav[43] = 0;
    auto eight = AudioClip::fromWavBytes(wav, "eight.wav", err);
    ASSERT_TRUE(eight) << err;
    // Each byte becomes (b - 128) << 8: 255 gives 127 * 256 = 32512, and 0 gives -32768.
    EXPECT_EQ(eight->samples(), (std::vector<int16_t>{0, 127 << 8, -128 << 8, 0}));
}

TEST(AudioClipFile, BadFilesNameTheFileAndTheFault) {
    std::vector<uint8_t> good = AudioClip::tone(440, 0.01f)->toWavBytes();
    // Copies the good file and overwrites bytes at one offset, so each case built with it has a
    // single fault. The length stays the same, so the patch must fit inside the file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    // Renaming the data chunk's id makes it an unknown chunk, so the fault is a missing one. The
    // last case keeps 30 bytes: the fmt body starts at 20, which leaves 10 of its 16.
    std::vector<Case> cases = {
        {{}, "not a RIFF/WAVE file"},
        {with(8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE file"},
        {with(20, {3, 0}), "fmt: format 3 is not PCM"},
        {with(34, {24, 0}), "fmt: 24 bits per sample"},
        {with(22, {6, 0}), "fmt: 6 channels"},
        {with(36, {'j', 'u', 'n', 'k'}), "data: chunk missing"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 30), "fmt: chunk too short"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(AudioClip::fromWavBytes(c.bytes, "Sounds/bad.wav", err));
        // rfind from position 0 matches at the start alone, so the message must begin with the
        // path.
        EXPECT_EQ(err.rfind("Sounds/bad.wav: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    }
}

TEST(AudioClipFile, LoadsByResourcePath) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("td_audio_" + std::to_string(::getpid()));
    fs::create_directories(root / "Sounds");
    auto bytes = AudioClip::tone(440, 0.5f, 0.5f, 44100)->toWavBytes();
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before the load below.
    std::ofstream(root / "Sounds" / "beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(root / "Sounds" / "broken.wav") << "nonsense";

    // The data root is shared by the whole process, so the old one is kept and put back at the
    // end, and the cache is cleared with it.
    std::string oldRoot = Resources::dataRoot();
    Resources::setDataRoot(root.string());
    registerAudioClipLoader();
    std::string err;
    // The path has no extension; the loader adds .wav, as the error texts checked below show.
    auto clip = Resources::load<AudioClip>("Sounds/beep", &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
    // A second load must return the same clip object, not an equal copy.
    EXPECT_EQ(Resources::load<AudioClip>("Sounds/beep"), clip);
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/broken", &err));
    EXPECT_NE(err.find("broken.wav"), std::string::npos) << err;
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/missing", &err));
    EXPECT_NE(err.find("missing.wav"), std::string::npos) << err;
    Resources::setDataRoot(oldRoot);
    Resources::clearCache();
    fs::remove_all(root);
}

}  // namespace
