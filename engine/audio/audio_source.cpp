/*
 * Forwards playing, stopping and queries to the world's audio system; the source itself holds the
 * settings and works out the gain it wants. Starting a sound needs a clip and an active, enabled
 * component. Disabling and destroying both go through stop(), and the queries return false or 0
 * when there is no system.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on '" + World::pathOf(gameObject()) + "': cannot play while disabled or inactive");
        return;
    }
    world().system<AudioSystem>().playMain(*this);
}

void AudioSource::stop() {
    if (auto* sys = world().findSystem<AudioSystem>()) sys->stopAll(*this);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on '" + World::pathOf(gameObject()) + "': cannot play while disabled or inactive");
        return;
    }
    world().system<AudioSystem>().playOneShot(*this, c, volumeScale);
}

bool AudioSource::isPlaying() const {
    auto* sys = world().findSystem<AudioSystem>();
    return sys && sys->isPlaying(*this);
}

float AudioSource::appliedGain() const {
    auto* sys = world().findSystem<AudioSystem>();
    return sys ? sys->appliedGain(*this) : 0.f;
}

// The scale has no upper limit, so the result can exceed 1: volume 0.5 with scale 3 and listener
// volume 1 gives 1.5. Negative scales count as 0.
float AudioSource::wantedGain(float scale) const {
    if (mute) return 0.f;
    float g = std::clamp(volume, 0.f, 1.f) * std::max(scale, 0.f);
    if (!ignoreListenerVolume) {
        auto* sys = world().findSystem<AudioSystem>();
        g *= sys ? sys->listenerVolume() : 1.f;
    }
    return g;
}

Handle<AudioSource> AudioSource::playClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vec3& position, float volume) {
    if (!c) return {};
    World& w = World::current();
    GameObject& go = w.createObject("One shot audio");
    go.transform().setPosition(position);
    auto& s = go.addComponent<AudioSource>();
    // The settings have to be in place before play(), which returns at once when there is no clip.
    s.temporary_ = true;
    s.clip = c;
    s.volume = volume;
    s.spatialBlend = 1.f;
    s.play();
    return Handle<AudioSource>(s);
}

// The system exists from the first source on, so it is not first made in the middle of another
// system's frame hook (a UI click that plays a sound).
void AudioSource::onCreate() { world().system<AudioSystem>(); }

void AudioSource::onEnable() {
    if (playOnCreate && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace engine
