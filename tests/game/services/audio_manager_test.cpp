// The audio manager as a survivor of the first scene: the stored switches applied on its first
// frame, sound and music switched apart, music that plays on across a reloaded first scene, and
// the scenes' music. The music is a rising tone (silent at its start, loud at its end), so the
// level the mixer renders tells where in the clip it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/platform/prefs_store.h"
#include "game/game_types.h"
#include "game/services/audio_manager.h"
#include "tests/support/headless.h"

using game::AudioManager;

namespace {

// `seconds` of a 1 kHz tone whose amplitude rises from 0 to `top`.
std::string risingToneWav(float seconds, float top) {
    const int rate = 22050;
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        s[i] = int16_t(32767 * top * (t / seconds) * std::sin(2 * 3.14159265358979 * 1000 * t));
    }
    auto bytes = engine::AudioClip::fromSamples(std::move(s), 1, rate)->toWavBytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string scene(const std::string& music) {
    return R"({"objects": [
      {"name": "Prefs", "components": [{"type": "Prefs"}]},
      {"name": "AudioManager",
       "components": [{"type": "AudioManager", "musicSource": "AudioManager/Music",
                       "soundsSource": "AudioManager/Sounds", "btnSound": "Sounds/Click"}],
       "children": [
         {"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/Rise", "loop": true}]},
         {"name": "Sounds", "components": [{"type": "AudioSource", "playOnCreate": false}]}]},
      {"name": "Scene Music", "components": [{"type": "SceneMusic", "clip": ")" + music + R"("}]}]})";
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerGameTypes();
        engine::PrefsStore::instance().openInMemory();
        engine::PrefsStore::instance().deleteAll();
        h.data().write("Sounds/Rise.wav", risingToneWav(2, 0.9f));
        h.data().write("Sounds/Other.wav", risingToneWav(2, 0.9f));
        h.data().write("Sounds/Click.wav", risingToneWav(0.2f, 0.5f));
        h.data().write("Scenes/Menu.json", scene("Sounds/Rise"));
        h.data().write("Scenes/Shop.json", scene("Sounds/Rise"));
        h.data().write("Scenes/Mission.json", scene("Sounds/Other"));
    }
    void start() {
        ASSERT_TRUE(h.loadScene("Menu"));
        h.step(1);
        ASSERT_NE(audio(), nullptr);
    }
    AudioManager* audio() { return AudioManager::Instance(); }
    engine::AudioSource& music() { return *audio()->musicSource; }
    engine::AudioSource& click() { return *audio()->soundsSource; }
    engine::AudioSystem& mixer() { return h.world().system<engine::AudioSystem>(); }

    engine::test::HeadlessWorld h;
};

// The stored switches hold from the first frame, and are written back as they were (a fresh
// store gets both, on); the music is set to ignore the listener volume.
TEST_F(Audio, FirstFrameAppliesTheStoredSwitchesAndWritesThemBack) {
    struct Case {
        int music, sound;  // -1: not stored
    };
    for (Case c : {Case{-1, -1}, Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.music) + " " + std::to_string(c.sound));
        auto& store = engine::PrefsStore::instance();
        store.deleteAll();
        if (c.music >= 0) store.setInt("MusicState", c.music);
        if (c.sound >= 0) store.setInt("SoundState", c.sound);
        // A first launch each time: the survivors of the last case go first.
        for (engine::Transform* root : std::vector<engine::Transform*>(h.world().roots()))
            h.world().destroyImmediate(root->gameObject());
        ASSERT_TRUE(h.loadScene("Menu"));
        h.step(1);
        AudioManager& a = *AudioManager::Instance();
        const bool musicOn = c.music != 0, soundOn = c.sound != 0;
        EXPECT_TRUE(a.musicSource->ignoreListenerVolume);
        EXPECT_EQ(a.musicSource->mute, !musicOn);
        EXPECT_EQ(engine::AudioListener::volume(), soundOn ? 1.f : 0.f);
        EXPECT_EQ(store.getInt("MusicState", -1), musicOn ? 1 : 0);
        EXPECT_EQ(store.getInt("SoundState", -1), soundOn ? 1 : 0);
    }
}

// Sound off silences the click (and every other sound) but not the music; music off silences
// the music alone, which runs on muted and is heard again where it has got to.
TEST_F(Audio, SoundAndMusicSwitchApart) {
    start();
    audio()->EnableSound(false);
    audio()->PlayBtnSound();
    h.step(1);
    EXPECT_TRUE(click().isPlaying());
    EXPECT_EQ(click().appliedGain(), 0.f);
    EXPECT_FLOAT_EQ(music().appliedGain(), 1.f);
    EXPECT_EQ(engine::PrefsStore::instance().getInt("SoundState", -1), 0);

    audio()->EnableSound(true);
    h.stepSeconds(0.5f);
    const float early = mixer().lastFramePeak();
    audio()->EnableMusic(false);
    audio()->PlayBtnSound();
    h.step(1);
    EXPECT_GT(click().appliedGain(), 0.9f);
    EXPECT_EQ(music().appliedGain(), 0.f);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(engine::PrefsStore::instance().getInt("MusicState", -1), 0);
    h.stepSeconds(1);
    audio()->EnableMusic(true);
    h.step(1);
    EXPECT_GT(mixer().lastFramePeak(), 2.5f * early) << "the rising tone plays on from where it was, not from its start";
}

TEST_F(Audio, VolumeSetWhileMutedAppliesOnceUnmuted) {
    start();
    audio()->MuteBGMusic();
    audio()->SetBGMusicVolume(0.3f);
    h.step(1);
    EXPECT_EQ(music().appliedGain(), 0.f);
    audio()->UnmuteBGMusic();
    h.step(1);
    EXPECT_NEAR(music().appliedGain(), 0.3f, 1e-4f);
}

// A reloaded first scene brings a second audio manager with its own music source: it destroys
// its object before it makes a sound, and the first one's music plays on.
TEST_F(Audio, SecondAudioManagerDestroysItselfAndTheMusicPlaysOn) {
    start();
    AudioManager* first = audio();
    h.stepSeconds(1);
    const float before = mixer().lastFramePeak();
    ASSERT_GT(before, 0.1f);
    ASSERT_TRUE(h.loadScene("Menu"));
    EXPECT_EQ(mixer().activeVoices(), 1) << "the copy's music source never started";
    h.step(1);
    EXPECT_EQ(audio(), first);
    EXPECT_EQ(h.world().findComponents<AudioManager>(true).size(), 1u);
    EXPECT_EQ(h.world().findComponents<engine::AudioSource>(true).size(), 2u);
    EXPECT_EQ(mixer().activeVoices(), 1);
    EXPECT_GT(mixer().lastFramePeak(), 0.95f * before) << "not restarted";
}

// A scene that wants other music starts it from its start; one that wants the music playing
// keeps it going.
TEST_F(Audio, EachSceneGetsItsMusicWithoutRestartingTheSame) {
    start();
    h.stepSeconds(1);
    const float playing = mixer().lastFramePeak();
    ASSERT_TRUE(h.loadScene("Shop"));
    h.step(1);
    EXPECT_EQ(music().clip->resourcePath(), "Sounds/Rise");
    EXPECT_GT(mixer().lastFramePeak(), 0.95f * playing);
    ASSERT_TRUE(h.loadScene("Mission"));
    h.step(1);
    EXPECT_EQ(music().clip->resourcePath(), "Sounds/Other");
    EXPECT_LT(mixer().lastFramePeak(), 0.1f * playing) << "the mission's music starts at its quiet start";
    EXPECT_EQ(mixer().activeVoices(), 1);
}

// A click cuts off a click still playing: one click voice at a time.
TEST_F(Audio, AClickCutsOffTheOneStillPlaying) {
    start();
    audio()->PlayBtnSound();
    h.step(3);
    audio()->PlayBtnSound();
    h.step(1);
    EXPECT_EQ(mixer().activeVoices(), 2) << "the music and one click";
    h.stepSeconds(0.15f);
    EXPECT_TRUE(click().isPlaying()) << "the second click, 0.2 s long, started 0.17 s ago";
}

}  // namespace
