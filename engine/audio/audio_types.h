#pragma once
// Registers the audio components (AudioSource, AudioListener) and the AudioClip loader.
namespace engine {
void registerAudioTypes();
}
