#pragma once
// Owns the audio device and mixes the world's AudioSources (world.system<AudioSystem>()).
//
// Modes, chosen when the system is made:
//   Device    a real output device (the windowed game); sounds advance in real time.
//   Loopback  OpenAL Soft's loopback device: after every frame's late tick it renders exactly
//             the frame's real time × sampleRate samples (fractions carried over), so a sound
//             plays for its clip's length in game frames — deterministic, no sound card needed.
//   Silent    nothing could be opened: play time is still tracked per voice (logged once).
// The mode is the one requested with setRequestedMode, else the TD_AUDIO environment variable
// ("device", "loopback", "silent"), else Loopback. A Device request that fails falls back to
// Loopback, then Silent. Tests never need a sound card.
//
// The audio clock is the frame's unscaled time: sounds keep playing while the game is paused.
#include <cstdint>
#include <memory>

#include "engine/core/id.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;
class AudioClip;
class AudioListener;

enum class AudioMode { Device, Loopback, Silent };

class AudioSystem : public System {
public:
    explicit AudioSystem(World& w);
    ~AudioSystem() override;

    static void setRequestedMode(AudioMode m);
    static void clearRequestedMode();

    AudioMode mode() const;
    // Reopens in another mode (the window opened after the first sound); sounding voices carry
    // on from where they were. The same fallbacks as at creation apply.
    void setMode(AudioMode m);
    int sampleRate() const;
    void setListenerVolume(float v);
    float listenerVolume() const;

    // Loopback: the largest absolute sample value rendered last frame, of the left (0) or
    // right (1) channel or of both (-1).
    float lastFramePeak(int channel = -1) const;
    // Loopback and Silent: seconds of audio advanced so far.
    double renderedSeconds() const;
    // Loopback: real seconds spent inside the mixer's render call so far (what mixing the
    // voices costs, apart from the engine's own work around it).
    double mixSeconds() const;
    // Voices sounding now (clips and one-shots of every source).
    int activeVoices() const;

    void afterLateTick(World& w) override;

    // --- used by AudioSource and AudioListener ---
    void playMain(AudioSource& s);
    void playOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float scale);
    void stopAll(const AudioSource& s);
    bool isPlaying(const AudioSource& s) const;
    float appliedGain(const AudioSource& s) const;
    void listenerEnabled(AudioListener& l);
    void listenerDisabled(AudioListener& l);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
