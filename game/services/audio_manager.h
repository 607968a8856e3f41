#pragma once
// AudioManager: the game's background music, the interface click and the player's two audio
// switches. A survivor of the first scene, so the music plays on from menu to mission; a later
// copy destroys its object before it makes a sound.
//
// The sound switch sets the global listener volume (1 or 0), which silences every source of the
// game, clicks and mission sounds alike, except the music source: it ignores the listener volume.
// The music switch mutes and unmutes the music source alone; muted music keeps running silently.
// The music volume (SetBGMusicVolume) is not stored: each screen sets the one it wants, and a
// volume set while muted applies once unmuted.
//
// First frame: the music source is made to ignore the listener volume, then both stored switches
// are applied (and written back, unchanged).
//
// Every menu, screen and dialog button plays the click (PlayBtnSound) as its first step; a click
// cuts off a click still playing.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

namespace game {

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance() { return instance.get(); }

    engine::Handle<engine::AudioSource> musicSource;  // the background music (clip, loop, autoplay as authored)
    engine::Handle<engine::AudioSource> soundsSource; // plays the click
    std::shared_ptr<engine::AudioClip> btnSound;      // the click

    void PlayBtnSound();
    void SetBGMusicVolume(float volume);  // 0..1
    void MuteBGMusic();
    void UnmuteBGMusic();
    void EnableMusic(bool enable);  // then stores IsMusicOn
    void EnableSound(bool enable);  // then stores IsSoundOn

    // Plays `clip` as the background music from its start, unless it is the clip playing already
    // (a scene that wants the music the last one had keeps it going). Mute and volume stay.
    void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip);

protected:
    void onCreate() override;
    void onStart() override;

private:
    friend void registerAudioManagerTypes();
    engine::Handle<AudioManager> RegisteredInstance() const { return instance; }

    static engine::Handle<AudioManager> instance;
};

// Plays the click of the running game's audio manager, when there is one.
void playButtonSound();

void registerAudioManagerTypes();

}  // namespace game
