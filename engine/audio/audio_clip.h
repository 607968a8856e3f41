#pragma once
// A sound clip: 16-bit PCM samples, mono or stereo, with a sample rate. Loaded by resource path
// from "<dataRoot>/<path>.wav" (PCM 8- or 16-bit, mono or stereo), or made in code from samples
// (tests, generated sounds). Immutable once made; shared by every source that plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/resources.h"

namespace engine {

class AudioClip : public Resource {
public:
    // `samples` are interleaved frames (channels 1 or 2). Null when the arguments are unusable
    // (no channels, bad rate); `name` appears in logs.
    static std::shared_ptr<AudioClip> fromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name = "");
    // A mono sine tone (generated sounds and tests). amplitude in [0, 1].
    static std::shared_ptr<AudioClip> tone(float frequency, float seconds, float amplitude = 0.5f,
                                           int sampleRate = 48000, std::string name = "tone");
    // Parses WAV bytes. On failure returns null and `error` names `fileName` and the fault.
    static std::shared_ptr<AudioClip> fromWavBytes(const std::vector<uint8_t>& bytes, const std::string& fileName,
                                                   std::string& error);
    static std::shared_ptr<AudioClip> fromWavFile(const std::string& file, std::string& error);
    // The clip as a 16-bit PCM WAV file (tests write these to exercise the loader).
    std::vector<uint8_t> toWavBytes() const;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    int64_t frames() const { return int64_t(samples_.size()) / channels_; }
    float length() const { return float(double(frames()) / rate_); }  // seconds
    const std::vector<int16_t>& samples() const { return samples_; }
    // Unique for the life of the process (audio buffers are cached by it, not by address).
    uint64_t serial() const { return serial_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int rate_ = 48000;
    std::vector<int16_t> samples_;
    uint64_t serial_ = 0;
};

// Registers the resource loader for AudioClip (".wav" under the data folder).
void registerAudioClipLoader();

}  // namespace engine
