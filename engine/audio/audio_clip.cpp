/*
 * Makes AudioClip objects from raw samples, generated sine tones or WAV data, and writes a clip
 * back out as WAV bytes. Every route ends in fromSamples, which checks the format, trims a partial
 * last frame and gives the clip its serial. A resource load goes from the registered loader
 * through fromWavFile and fromWavBytes to fromSamples. Failures come back as a null pointer, and
 * the WAV functions add a message that starts with the file name.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/file_read.h"

namespace engine {

namespace {

// Counts from 1, so 0, the member's default, marks no finished clip. The mixer caches buffers by
// this number: a repeated one would play another clip's sound.
uint64_t nextSerial() {
    static uint64_t n = 0;
    return ++n;
}

// Built byte by byte, so neither alignment nor the host's byte order matters: 80 BB 00 00 reads as
// 0xBB80, 48000.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void putTag(std::vector<uint8_t>& o, const char* t) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(t[i]));
}

// The folder is cut first, so a dot in a folder name does not count: "a.b/hit.low.wav" gives
// "hit.low".
std::string baseName(const std::string& file) {
    auto slash = file.find_last_of("/\\");
    std::string n = slash == std::string::npos ? file : file.substr(slash + 1);
    auto dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name) {
    // Also keeps frames() and length() from dividing by zero.
    if (channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 384000) return nullptr;
    // Drops a partial last frame: 7 stereo samples become 6, which is 3 frames.
    samples.resize(samples.size() - samples.size() % size_t(channels));
    auto c = std::shared_ptr<AudioClip>(new AudioClip());
    c->name_ = std::move(name);
    c->channels_ = channels;
    c->rate_ = sampleRate;
    c->samples_ = std::move(samples);
    c->serial_ = nextSerial();
    return c;
}

std::shared_ptr<AudioClip> AudioClip::tone(float frequency, float seconds, float amplitude, int sampleRate,
                                           std::string name) {
    int64_t n = std::max<int64_t>(0, std::llround(double(seconds) * sampleRate));
    std::vector<int16_t> s(static_cast<size_t>(n));
    float a = std::clamp(amplitude, 0.f, 1.f) * 32767.f;
    // The phase comes from i each time instead of a running sum, so rounding errors do not build
    // up over a long tone.
    for (int64_t i = 0; i < n; ++i)
        s[size_t(i)] = int16_t(std::lround(a * std::sin(2.0 * 3.14159265358979323846 * frequency * double(i) / sampleRate)));
    return fromSamples(std::move(s), 1, sampleRate, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const std::vector<uint8_t>& b, const std::string& fileName,
                                                   std::string& error) {
    auto fail = [&](const std::string& why) {
        error = fileName + ": " + why;
        return std::shared_ptr<AudioClip>();
    };
    if (b.size() < 12 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(b.data() + 8), 4) != "WAVE")
        return fail("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string_view tag(reinterpret_cast<const char*>(b.data() + pos), 4);
        size_t size = le32(b.data() + pos + 4);
        size_t body = pos + 8;
        // Cannot wrap below zero: the loop condition leaves room for the 8-byte header.
        size_t avail = b.size() - body;
        if (tag == "fmt ") {
            if (size < 16 || size > avail) return fail("fmt: chunk too short");
            const uint8_t* f = b.data() + body;
            uint16_t format = le16(f);
            if (format == 0xFFFE && size >= 26) format = le16(f + 24);  // extensible: sub-format GUID
            if (format != 1) return fail(fmt::format("fmt: format {} is not PCM", format));
            channels = le16(f + 2);
            // A value of 2^31 or more turns negative here and fails the range check below.
            rate = int(le32(f + 4));
            bits = le16(f + 14);
            if (channels < 1 || channels > 2) return fail(fmt::format("fmt: {} channels (1 or 2 supported)", channels));
            if (bits != 8 && bits != 16) return fail(fmt::format("fmt: {} bits per sample (8 or 16 supported)", bits));
            if (rate < 1000 || rate > 384000) return fail(fmt::format("fmt: sample rate {} out of range", rate));
            haveFmt = true;
        } else if (tag == "data") {
            // Only remembered here, because converting needs the bit depth and the fmt chunk may
            // come later.
            data = b.data() + body;
            dataSize = std::min(size, avail);  // a truncated file keeps what it has
        }
        if (size > avail) break;
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFmt) return fail("fmt: chunk missing");
    // A data chunk of size 0 still sets the pointer, giving an empty clip instead of an error.
    if (!data) return fail("data: chunk missing");
    std::vector<int16_t> s;
    if (bits == 16) {
        s.resize(dataSize / 2);
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(le16(data + 2 * i));
    } else {
        s.resize(dataSize);
        // 8-bit WAV is unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((int(data[i]) - 128) << 8);
    }
    auto clip = fromSamples(std::move(s), channels, rate, baseName(fileName));
    if (!clip) return fail("unusable format");
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromWavFile(const std::string& file, std::string& error) {
    std::string text, why;
    if (FileRead got = readRegularFile(file, FileKind::Sound, text, why); got != FileRead::Ok) {
        error = file + ": " + (got == FileRead::Missing ? std::string("cannot open") : why);
        return nullptr;
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    return fromWavBytes(bytes, file, error);
}

std::vector<uint8_t> AudioClip::toWavBytes() const {
    std::vector<uint8_t> o;
    o.reserve(44 + samples_.size() * 2);
    uint32_t dataBytes = uint32_t(samples_.size() * 2);
    putTag(o, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 100 mono samples give 200 data bytes and 236
    // here.
    put32(o, 36 + dataBytes);
    putTag(o, "WAVE");
    putTag(o, "fmt ");
    put32(o, 16);
    put16(o, 1);
    put16(o, uint16_t(channels_));
    put32(o, uint32_t(rate_));
    put32(o, uint32_t(rate_ * channels_ * 2));
    put16(o, uint16_t(channels_ * 2));
    put16(o, 16);
    putTag(o, "data");
    put32(o, dataBytes);
    for (int16_t v : samples_) put16(o, uint16_t(v));
    return o;
}

void registerAudioClipLoader() {
    Resources::registerLoader<AudioClip>(
        [](const std::string&, const std::string& fileBase, std::string& error) -> std::shared_ptr<Resource> {
            return AudioClip::fromWavFile(fileBase + ".wav", error);
        });
}

}  // namespace engine
