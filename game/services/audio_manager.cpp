/*
 * Applies the music and sound switches and plays the music and the button click through two audio
 * sources. onStart reads the stored switches and passes them to EnableMusic and EnableSound, the
 * same methods that take later changes, so there is one path for applying and storing a value. The
 * sources are fetched through handles at each use, and a missing one is skipped.
 */
#include "game/services/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/data/reflect.h"
#include "game/app/prefs.h"
#include "game/app/singleton.h"

namespace game {

engine::Handle<AudioManager> AudioManager::instance;

void AudioManager::onCreate() { claimInstance(*this, instance); }

void AudioManager::onStart() {
    // This has to come before EnableSound: with the sound switched off the listener volume drops
    // to 0, which would silence the music as well.
    if (engine::AudioSource* music = musicSource.get()) music->ignoreListenerVolume = true;
    Prefs* prefs = Prefs::Instance();
    // Without a Prefs instance both switches count as on, and nothing is stored.
    EnableMusic(prefs ? prefs->IsMusicOn() : true);
    EnableSound(prefs ? prefs->IsSoundOn() : true);
}

void AudioManager::PlayBtnSound() {
    engine::AudioSource* s = soundsSource.get();
    if (!s || !btnSound) return;
    s->clip = btnSound;
    s->play();
}

void AudioManager::SetBGMusicVolume(float volume) {
    // Values outside the range are clamped, so 1.5 becomes 1 and -0.2 becomes 0. NaN and the
    // infinities are caught first and give full volume, since std::clamp would let NaN through.
    if (engine::AudioSource* music = musicSource.get())
        music->volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1.f;
}

void AudioManager::MuteBGMusic() {
    if (engine::AudioSource* music = musicSource.get()) music->mute = true;
}

void AudioManager::UnmuteBGMusic() {
    if (engine::AudioSource* music = musicSource.get()) music->mute = false;
}

void AudioManager::EnableMusic(bool enable) {
    if (enable) UnmuteBGMusic();
    else MuteBGMusic();
    // The choice is stored even when there is no music source to mute.
    if (Prefs* prefs = Prefs::Instance()) prefs->SetIsMusicOn(enable);
}

void AudioManager::EnableSound(bool enable) {
    engine::AudioListener::setVolume(enable ? 1.f : 0.f);
    if (Prefs* prefs = Prefs::Instance()) prefs->SetIsSoundOn(enable);
}

void AudioManager::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* music = musicSource.get();
    if (!music || !clip) return;
    // Both conditions are needed: the same clip, once stopped, is started again.
    if (music->clip == clip && music->isPlaying()) return;
    music->clip = clip;
    // On an inactive or disabled source the clip is still replaced, and only the start is held
    // back.
    if (music->isActiveAndEnabled()) music->play();
}

void playButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBtnSound();
}

void registerAudioManagerTypes() {
    // PlayMusic is not registered by name; code such as SceneMusic calls it directly.
    engine::TypeRegistry::instance()
        .add<AudioManager>("AudioManager")
        .property("instance", &AudioManager::RegisteredInstance, nullptr)
        .field("musicSource", &AudioManager::musicSource)
        .field("soundsSource", &AudioManager::soundsSource)
        .field("btnSound", &AudioManager::btnSound)
        .method("PlayBtnSound", &AudioManager::PlayBtnSound)
        .method("SetBGMusicVolume", &AudioManager::SetBGMusicVolume)
        .method("MuteBGMusic", &AudioManager::MuteBGMusic)
        .method("UnmuteBGMusic", &AudioManager::UnmuteBGMusic)
        .method("EnableMusic", &AudioManager::EnableMusic)
        .method("EnableSound", &AudioManager::EnableSound);
}

}  // namespace game
