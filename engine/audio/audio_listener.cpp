/*
 * Passes the global volume and each listener's enabling and disabling to the world's audio system.
 * Without a current world, setVolume() does nothing and volume() returns 1, as it does when no
 * audio system is found.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace engine {

void AudioListener::setVolume(float v) {
    if (World* w = World::currentOrNull()) w->system<AudioSystem>().setListenerVolume(v);
}

float AudioListener::volume() {
    World* w = World::currentOrNull();
    AudioSystem* s = w ? w->findSystem<AudioSystem>() : nullptr;
    return s ? s->listenerVolume() : 1.f;
}

void AudioListener::onEnable() { world().system<AudioSystem>().listenerEnabled(*this); }

void AudioListener::onDisable() {
    if (auto* s = world().findSystem<AudioSystem>()) s->listenerDisabled(*this);
}

}  // namespace engine
