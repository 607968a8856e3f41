#pragma once
// A sound emitter on a scene object. Its fields are read by the audio system every frame (after
// the late tick), so changing volume, pitch, mute or position takes effect on that frame.
//
// Gain given to the mixer: 0 when muted, else volume × (one-shot volume scale) × (the global
// listener volume unless ignoreListenerVolume). Mute and volume are independent: unmuting
// restores the volume that was set.
// spatialBlend: below 0.5 the source is 2D (heard at full volume wherever it is), from 0.5 it
// is positional with the roll-off between minDistance and maxDistance (linear: silent at
// maxDistance and beyond). Stereo clips always play 2D (the mixer does not place them).
// dopplerLevel scales the source's velocity relative to the listener for the pitch shift.
// The bypass flags are kept for data compatibility: the mixer has no effect chain or reverb
// zones, so there is nothing to bypass.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

enum class RolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool mute = false;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    bool playOnCreate = true;  // plays `clip` whenever the source becomes enabled
    bool loop = false;
    float volume = 1.f;        // [0, 1]
    float pitch = 1.f;         // playback rate; 0 holds the sound still
    float spatialBlend = 0.f;  // 0 = 2D, 1 = 3D
    float dopplerLevel = 1.f;
    RolloffMode rolloffMode = RolloffMode::Logarithmic;
    float minDistance = 1.f;
    float maxDistance = 500.f;
    bool ignoreListenerVolume = false;

    // Plays `clip` from its start (restarting it if it plays). Nothing happens without a clip;
    // a disabled source or inactive object logs a warning and does not play.
    void play();
    // Stops the clip and every one-shot of this source.
    void stop();
    // Plays `c` once over whatever plays, at volume × volumeScale; it never loops. Null does nothing.
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.f);
    // True while the clip or any one-shot of this source is sounding.
    bool isPlaying() const;
    // The gain the mixer holds for the clip's voice right now (read back from it; 0 if silent).
    float appliedGain() const;
    // The gain the source asks for (see above), for a one-shot scale of `scale`.
    float wantedGain(float scale = 1.f) const;

    // Plays `c` at a world position on a temporary object ("One shot audio", positional) that
    // destroys itself when the sound ends. Null clip: nothing, an empty handle.
    static Handle<AudioSource> playClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vec3& position,
                                               float volume = 1.f);

    bool destroysWhenDone() const { return temporary_; }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool temporary_ = false;
};

}  // namespace engine
