/*
 * Makes the audio components known to the type registry, binding names to their members so that
 * code working through the registry can reach them without knowing the C++ types.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/data/reflect.h"

namespace engine {

void registerAudioTypes() {
    registerAudioClipLoader();
    auto& r = TypeRegistry::instance();
    // The strings are separate from the C++ names: renaming a member here leaves its registered
    // name alone, while changing a string changes the name that users of the registry must ask
    // for.
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("mute", &AudioSource::mute)
        .field("bypassEffects", &AudioSource::bypassEffects)
        .field("bypassListenerEffects", &AudioSource::bypassListenerEffects)
        .field("bypassReverbZones", &AudioSource::bypassReverbZones)
        .field("playOnCreate", &AudioSource::playOnCreate)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("dopplerLevel", &AudioSource::dopplerLevel)
        .field("rolloffMode", &AudioSource::rolloffMode)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .property("isPlaying", &AudioSource::isPlaying, nullptr)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
    // Volume is bound to a getter and setter pair for the global listener volume, not to a data
    // member.
    r.add<AudioListener>("AudioListener").state("volume", &AudioListener::globalVolume, &AudioListener::setGlobalVolume);
}

}  // namespace engine
