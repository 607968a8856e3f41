/*
 * Plays the sounds of AudioSource components through OpenAL or, in Silent mode, only tracks how
 * far each one has got. A sound in progress is a Voice: the play calls add voices, and
 * afterLateTick places the listener, copies source fields into the voices, advances the clock and
 * drops what has finished. Voices name their owner by id, so a voice whose source is destroyed is
 * found and released on the next pass. Mixer sources are recycled through a free list and sample
 * buffers are shared per clip. OpenAL acts on the current context, so paths into the mixer call
 * makeCurrent first.
 */
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (over Web Audio) has no extensions header and no loopback device: a
// headless run there tracks play time (Silent).
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
// It has AL_EXT_source_distance_model, without the header that names it.
constexpr ALenum AL_SOURCE_DISTANCE_MODEL = 0x200;
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// A request wins over the environment variable. Both are read only when an AudioSystem is
// constructed; setMode() changes a running one.
bool g_haveRequest = false;
AudioMode g_request = AudioMode::Loopback;

constexpr int kLoopbackRate = 48000;
constexpr int64_t kMixBlock = 4096;  // sample frames rendered at a time
constexpr double kMaxRenderPerFrame = 2.0;  // seconds; a stalled frame never allocates without bound
constexpr float kTeleportSpeed = 150.f;     // m/s; faster movement is a jump, not a Doppler shift

// Gives zero when no time has passed or the move is too fast: 1 m in 1/60 s is 60 m/s and is kept,
// 5 m is 300 m/s and counts as a jump.
Vec3 velocityOf(const Vec3& from, const Vec3& to, float dt) {
    if (dt <= 0) return Vec3(0.f);
    Vec3 v = (to - from) / dt;
    return glm::length(v) > kTeleportSpeed ? Vec3(0.f) : v;
}

// The engine's frame is left-handed (z forward), OpenAL's right-handed (-z forward): mirror z.
Vec3 toAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

AudioMode modeFromEnv() {
    const char* e = std::getenv("TD_AUDIO");
    if (!e) return AudioMode::Loopback;
    std::string s = e;
    if (s == "device") return AudioMode::Device;
    if (s == "silent") return AudioMode::Silent;
    if (s != "loopback") Log::warning("audio: TD_AUDIO='" + s + "' is not device, loopback or silent; using loopback");
    return AudioMode::Loopback;
}

}  // namespace

// Has no destructor of its own: AudioSystem's destructor must call close(), or the device and
// context would leak.
struct AudioSystem::Impl {
    World& world;
    AudioMode mode = AudioMode::Silent;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool perSourceModel = false;
    int rate = kLoopbackRate;
    float listenerVolume = 1.f;

    // One sound in progress. While src is set, the mixer decides whether it still sounds; with src
    // 0 the playing flag does (see sounding()).
    struct Voice {
        ALuint src = 0;  // 0 in Silent mode
        Id owner;
        bool oneShot = false;
        float scale = 1.f;
        std::shared_ptr<AudioClip> clip;
        // Kept even without a mixer source, so appliedGain() has an answer in Silent mode.
        float gain = 0.f;
        double time = 0;  // Silent mode play position
        bool playing = true;
        Vec3 lastPos{0.f};
        // False until the first positional apply(), so a new voice gets no velocity from the
        // default lastPos.
        bool havePos = false;
        // What was last handed to the mixer source: apply() sends only what changed (each
        // call into the mixer takes its lock).
        struct Sent {
            bool valid = false;  // false: nothing sent to this source yet
            float gain = 0, pitch = 0, rolloff = 0, reference = 0, maxDistance = 0;
            ALint looping = 0, relative = 0, model = 0;
            Vec3 position{0.f}, velocity{0.f};
        } sent;
    };
    std::vector<Voice> voices;
    std::vector<ALuint> freeSources;
    struct Buffer {
        // Weak, so the cache does not keep a clip alive; once it expires, bufferFor() may delete
        // the buffer.
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    std::unordered_map<uint64_t, Buffer> buffers;
    std::vector<Handle<AudioListener>> listeners;
    Vec3 listenerPos{0.f};
    Vec3 listenerVel{0.f};
    bool haveListenerPos = false;
    // Sources whose object is destroyed once they fall silent; playMain() adds them,
    // afterLateTick() removes them.
    std::vector<Handle<AudioSource>> temporaries;

    double realTime = 0;     // audio clock: unscaled seconds advanced
    int64_t rendered = 0;    // samples rendered (Loopback)
    std::vector<float> mixBuffer;
    std::chrono::steady_clock::duration mixTime{};  // inside renderSamples
    float peak[2] = {0.f, 0.f};
    bool warnedVoices = false;

    explicit Impl(World& w) : world(w) {}

    // Another AudioSystem may have made its own context current. Does nothing in Silent mode,
    // where there is no context.
    void makeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    bool openDevice() {
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        context = alcCreateContext(device, nullptr);
        if (!context) {
            // close() tests only the context, so a device left open without one would not be
            // closed there.
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        ALCint r = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &r);
        if (r > 0) rate = r;
        return true;
    }

    bool openLoopback() {
#ifdef __EMSCRIPTEN__
        return false;
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !renderSamples) return false;
        device = open(nullptr);
        if (!device) return false;
        // Pairs ended by a 0. The format must match what afterLateTick() reads: interleaved stereo
        // floats, two per sample frame.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        context = alcCreateContext(device, attrs);
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        rate = kLoopbackRate;
        return true;
#endif
    }

    // Falls back step by step: Device, then Loopback, then Silent. The Silent branch returns early
    // because the OpenAL setup below needs a context.
    void open(AudioMode want) {
        if (want == AudioMode::Device && openDevice()) {
            mode = AudioMode::Device;
        } else if (want != AudioMode::Silent && openLoopback()) {
            if (want == AudioMode::Device) Log::info("audio: no output device; mixing through the loopback device");
            mode = AudioMode::Loopback;
        } else {
            if (want != AudioMode::Silent) Log::warning("audio: OpenAL could not open a device; sound is silent (play time is still tracked)");
            mode = AudioMode::Silent;
            return;
        }
        alcMakeContextCurrent(context);
        // Asked only now because the answer belongs to the current context.
        perSourceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
        if (perSourceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
        // With the extension each source picks its own model in apply(), and this is just the
        // default. Without it every positional source rolls off linearly, whatever its
        // rolloffMode.
        alDistanceModel(perSourceModel ? AL_INVERSE_DISTANCE_CLAMPED : AL_LINEAR_DISTANCE_CLAMPED);
        alDopplerFactor(1.f);
        alSpeedOfSound(343.3f);
        alListenerf(AL_GAIN, 1.f);  // the listener volume is applied per source (see wanted gain)
    }

    // Closes the device. Voices stay listed with their play position (in `time`), without mixer
    // sources, so that reopen() can resume them.
    void close() {
        // Silent mode has nothing to close, and its voices already hold their position.
        if (!context) return;
        makeCurrent();
        for (Voice& v : voices)
            if (v.src) {
                ALfloat offset = 0;
                // Offset and state must be read before the stop, which resets the offset and would
                // make the voice look finished.
                alGetSourcef(v.src, AL_SEC_OFFSET, &offset);
                v.time = offset;
                v.playing = sounding(v);
                alSourceStop(v.src);
                alDeleteSources(1, &v.src);
                v.src = 0;
            }
        if (!freeSources.empty()) alDeleteSources(ALsizei(freeSources.size()), freeSources.data());
        // Buffers go after all sources, in use and free: OpenAL refuses to delete a buffer that is
        // still attached to a source.
        for (auto& [serial, b] : buffers) alDeleteBuffers(1, &b.id);
        freeSources.clear();
        buffers.clear();
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        renderSamples = nullptr;
    }

    // Opens `want` and resumes the listed voices where they were.
    void reopen(AudioMode want) {
        close();
        open(want);
        // Brings the count in line with the clock at the new rate. After 60 s in Device mode it
        // could still be 0, and the first Loopback frame would owe 2,880,000 sample frames.
        rendered = std::llround(realTime * rate);
        voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.playing; }), voices.end());
        if (mode == AudioMode::Silent) return;
        makeCurrent();
        for (Voice& v : voices) {
            auto* s = dynamic_cast<AudioSource*>(Registry::resolve(v.owner));
            // close() emptied the buffer cache, so clips are uploaded again here. A voice whose
            // owner has gone gets no buffer and is dropped below.
            ALuint buf = s && v.clip ? bufferFor(v.clip) : 0;
            v.src = buf ? takeSource() : 0;
            v.sent = {};  // a new mixer source
            if (!v.src) {
                v.playing = false;
                continue;
            }
            alSourcei(v.src, AL_BUFFER, ALint(buf));
            // Settings and offset are sent before the play call, so nothing is heard from the
            // wrong place. The dt of 0 means no Doppler velocity yet.
            apply(v, *s, 0.f);
            alSourcef(v.src, AL_SEC_OFFSET, float(v.time));
            alSourcePlay(v.src);
        }
        voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.playing; }), voices.end());
    }

    // Returns the clip's mixer buffer, uploading it on first use, or 0 on failure. A failure is
    // not cached, so the next play tries again.
    ALuint bufferFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = buffers.find(clip->serial());
        if (it != buffers.end()) return it->second.id;
        // 64 starts a sweep but is no hard limit, since buffers of living clips stay. A voice
        // shares ownership of its clip, so a buffer in use is not swept.
        if (buffers.size() >= 64) {  // drop buffers of clips nobody holds any more
            for (auto b = buffers.begin(); b != buffers.end();) {
                if (b->second.clip.expired()) {
                    alDeleteBuffers(1, &b->second.id);
                    b = buffers.erase(b);
                } else {
                    ++b;
                }
            }
        }
        // Clears any older error, so the check below sees only this upload.
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        const auto& s = clip->samples();
        alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     ALsizei(s.size() * sizeof(int16_t)), clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            Log::warning("audio: clip '" + clip->name() + "' could not be loaded into the mixer");
            if (id) alDeleteBuffers(1, &id);
            return 0;
        }
        buffers[clip->serial()] = Buffer{clip, id};
        return id;
    }

    // Prefers a recycled source, which still carries the settings of its last voice; the first
    // apply() of the new voice overwrites those that matter.
    ALuint takeSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR || !s) {
            // Warned once per AudioSystem; later drops are silent.
            if (!warnedVoices) Log::warning("audio: the mixer has no free voice; a sound was dropped");
            warnedVoices = true;
            return 0;
        }
        return s;
    }

    // Stops the source and returns it to the free list. Detaching the buffer lets bufferFor()
    // delete it later. The caller must clear `playing` itself, or the voice stays listed.
    void release(Voice& v) {
        if (!v.src) return;
        alSourceStop(v.src);
        alSourcei(v.src, AL_BUFFER, 0);
        freeSources.push_back(v.src);
        v.src = 0;
    }

    // Volume is capped at 1 but the one-shot scale is not: volume 0.5, scale 3 and listener volume
    // 0.5 give 0.75.
    float wantedGain(const AudioSource& s, float scale) const {
        if (s.mute) return 0.f;
        float g = std::clamp(s.volume, 0.f, 1.f) * std::max(scale, 0.f);
        if (!s.ignoreListenerVolume) g *= listenerVolume;
        return g;
    }

    // Copies the source's fields into the voice. dt > 0 also derives the velocity for Doppler.
    void apply(Voice& v, const AudioSource& s, float dt) {
        v.gain = wantedGain(s, v.scale);
        if (!v.src) return;
        Voice::Sent& was = v.sent;
        // Read before `valid` is set, so the first call for a voice sends each value it reaches,
        // even one equal to the defaults in Sent.
        const bool all = !was.valid;
        was.valid = true;
        auto sendf = [&](ALenum param, float& last, float value) {
            if (all || last != value) alSourcef(v.src, param, value);
            last = value;
        };
        auto sendi = [&](ALenum param, ALint& last, ALint value) {
            if (all || last != value) alSourcei(v.src, param, value);
            last = value;
        };
        auto send3 = [&](ALenum param, Vec3& last, const Vec3& value) {
            if (all || last != value) alSource3f(v.src, param, value.x, value.y, value.z);
            last = value;
        };
        sendf(AL_GAIN, was.gain, v.gain);
        sendf(AL_PITCH, was.pitch, std::clamp(s.pitch, 0.f, 16.f));
        sendi(AL_LOOPING, was.looping, (!v.oneShot && s.loop) ? AL_TRUE : AL_FALSE);
        bool positional = s.spatialBlend >= 0.5f && v.clip && v.clip->channels() == 1;
        if (positional) {
            Vec3 p = s.transform().position();
            Vec3 vel{0.f};
            if (v.havePos) vel = velocityOf(v.lastPos, p, dt);
            v.lastPos = p;
            v.havePos = true;
            // Scales only the motion relative to the listener: listener 10 m/s, source 30 m/s and
            // level 0.5 send 20 m/s. Level 0 sends the listener's own velocity, which cancels the
            // shift.
            Vec3 alVel = listenerVel + (vel - listenerVel) * std::max(s.dopplerLevel, 0.f);
            float ref = std::max(s.minDistance, 1e-4f);
            sendi(AL_SOURCE_RELATIVE, was.relative, AL_FALSE);
            send3(AL_POSITION, was.position, toAl(p));
            send3(AL_VELOCITY, was.velocity, toAl(alVel));
            // Reference, maximum distance and model start at 0 in Sent, a value not used for them
            // here, so a voice that turns positional after starting as 2D still sends them.
            sendf(AL_REFERENCE_DISTANCE, was.reference, ref);
            sendf(AL_MAX_DISTANCE, was.maxDistance, std::max(s.maxDistance, ref));
            sendf(AL_ROLLOFF_FACTOR, was.rolloff, 1.f);
            if (perSourceModel)
                sendi(AL_DISTANCE_MODEL, was.model,
                      s.rolloffMode == RolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
        } else {
            // 2D means sitting exactly at the listener: relative position zero, no velocity and no
            // roll-off, so neither distance nor Doppler changes the sound.
            sendi(AL_SOURCE_RELATIVE, was.relative, AL_TRUE);
            send3(AL_POSITION, was.position, Vec3(0.f));
            send3(AL_VELOCITY, was.velocity, Vec3(0.f));
            sendf(AL_ROLLOFF_FACTOR, was.rolloff, 0.f);
        }
    }

    // The mixer knows by itself when a sound runs out; without a mixer source, the flag kept by
    // the Silent clock decides.
    bool sounding(const Voice& v) const {
        if (!v.src) return v.playing;
        ALint st = AL_STOPPED;
        alGetSourcei(v.src, AL_SOURCE_STATE, &st);
        return st == AL_PLAYING || st == AL_PAUSED;
    }

    // The voice is listed only after it has its buffer and source, so a failed start leaves
    // nothing to clean up. Null and empty clips are ignored.
    void start(AudioSource& s, const std::shared_ptr<AudioClip>& clip, bool oneShot, float scale) {
        if (!clip || clip->frames() == 0) return;
        makeCurrent();
        Voice v;
        v.owner = s.id();
        v.oneShot = oneShot;
        v.scale = scale;
        v.clip = clip;
        if (mode != AudioMode::Silent) {
            ALuint buf = bufferFor(clip);
            if (!buf) return;
            v.src = takeSource();
            if (!v.src) return;
            alSourceRewind(v.src);
            alSourcei(v.src, AL_BUFFER, ALint(buf));
        }
        // Before the play call, so the first samples mixed already have the right gain, pitch and
        // position.
        apply(v, s, 0.f);
        if (v.src) alSourcePlay(v.src);
        voices.push_back(std::move(v));
    }

    AudioListener* activeListener() {
        // Forgets destroyed listeners, then searches from the back, where listenerEnabled() puts
        // the newest.
        listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](const Handle<AudioListener>& h) { return !h; }),
                        listeners.end());
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if ((*it)->isActiveAndEnabled()) return it->get();
        return nullptr;
    }
};

AudioSystem::AudioSystem(World& w) : impl_(std::make_unique<Impl>(w)) {
    impl_->open(g_haveRequest ? g_request : modeFromEnv());
}

AudioSystem::~AudioSystem() { impl_->close(); }

void AudioSystem::setMode(AudioMode m) {
    // Compares with the mode reached, not the one asked for: if Device fell back to Loopback,
    // asking for Device again tries to open it once more.
    if (m != impl_->mode) impl_->reopen(m);
}

void AudioSystem::setRequestedMode(AudioMode m) {
    g_haveRequest = true;
    g_request = m;
}
void AudioSystem::clearRequestedMode() { g_haveRequest = false; }

AudioMode AudioSystem::mode() const { return impl_->mode; }
int AudioSystem::sampleRate() const { return impl_->rate; }
// NaN would pass through clamp and spoil every gain, so a value that is not finite counts as full
// volume.
void AudioSystem::setListenerVolume(float v) { impl_->listenerVolume = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }
float AudioSystem::listenerVolume() const { return impl_->listenerVolume; }
// Any channel other than 0 and 1 asks for the louder of the two. Only Loopback mode measures
// peaks.
float AudioSystem::lastFramePeak(int channel) const {
    if (channel == 0 || channel == 1) return impl_->peak[channel];
    return std::max(impl_->peak[0], impl_->peak[1]);
}
double AudioSystem::renderedSeconds() const { return impl_->realTime; }
double AudioSystem::mixSeconds() const { return std::chrono::duration<double>(impl_->mixTime).count(); }

int AudioSystem::activeVoices() const {
    impl_->makeCurrent();
    int n = 0;
    for (const auto& v : impl_->voices) n += impl_->sounding(v) ? 1 : 0;
    return n;
}

// The order matters: apply() needs this frame's listener velocity for Doppler, the mixer must have
// the new fields before it renders, and finished voices can be collected only after the clock has
// moved.
void AudioSystem::afterLateTick(World& w) {
    Impl& m = *impl_;
    m.makeCurrent();
    float dt = w.clock().unscaledDeltaTime;

    // Listener.
    if (AudioListener* l = m.activeListener()) {
        Transform& t = l->transform();
        Vec3 p = t.position();
        // With no earlier position there is nothing to measure from, so the first placement is not
        // taken for movement.
        m.listenerVel = m.haveListenerPos ? velocityOf(m.listenerPos, p, dt) : Vec3(0.f);
        m.listenerPos = p;
        m.haveListenerPos = true;
        if (m.context) {
            Vec3 ap = toAl(p), av = toAl(m.listenerVel), f = toAl(t.forward()), u = toAl(t.up());
            const ALfloat ori[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
            alListener3f(AL_POSITION, ap.x, ap.y, ap.z);
            alListener3f(AL_VELOCITY, av.x, av.y, av.z);
            alListenerfv(AL_ORIENTATION, ori);
        }
    }

    // Sources' fields into their voices; voices of vanished owners go.
    for (auto& v : m.voices) {
        auto* s = dynamic_cast<AudioSource*>(Registry::resolve(v.owner));
        if (!s) {
            m.release(v);
            v.playing = false;
            continue;
        }
        m.apply(v, *s, dt);
    }

    // Advance the audio clock.
    double step = std::clamp(double(dt), 0.0, kMaxRenderPerFrame);
    // A stall of 5 s moves the clock by 2 s only, at most 96000 sample frames at 48000 Hz.
    m.realTime += step;
    if (m.mode == AudioMode::Loopback) {
        // Derived from the total time, not from this step, so rounding does not drift: at 144
        // frames per second the calls render 333, 334 and 333, together exactly 1000.
        int64_t due = std::llround(m.realTime * m.rate) - m.rendered;
        // Rendered in blocks, so the buffer stays small however long a frame stalled (a buffer
        // sized to the longest frame so far would creep up over a long run).
        float left = 0.f, right = 0.f;
        while (due > 0) {
            // 10000 due sample frames are rendered as 4096, 4096 and 1808.
            const int64_t n = std::min<int64_t>(due, kMixBlock);
            m.mixBuffer.resize(size_t(n) * 2);
            const auto mixStart = std::chrono::steady_clock::now();
            m.renderSamples(m.device, m.mixBuffer.data(), ALCsizei(n));
            m.mixTime += std::chrono::steady_clock::now() - mixStart;
            m.rendered += n;
            due -= n;
            // Local maxima: the buffer's floats could alias the member, which would keep the
            // loop storing to memory on every sample.
            const float* mix = m.mixBuffer.data();
            for (size_t i = 0; i + 1 < m.mixBuffer.size(); i += 2) {
                left = std::max(left, std::fabs(mix[i]));
                right = std::max(right, std::fabs(mix[i + 1]));
            }
        }
        // The loudest sample over all blocks of this frame, or 0 when none was due.
        m.peak[0] = left;
        m.peak[1] = right;
    } else if (m.mode == AudioMode::Silent) {
        for (auto& v : m.voices) {
            if (!v.playing || !v.clip) continue;
            auto* s = dynamic_cast<AudioSource*>(Registry::resolve(v.owner));
            v.time += step * std::clamp(s ? s->pitch : 1.f, 0.f, 16.f);
            double len = v.clip->length();
            if (v.time >= len) {
                // The remainder is kept so a loop holds its rhythm: a 2 s clip at 2.25 s goes on
                // from 0.25 s.
                if (!v.oneShot && s && s->loop && len > 0) v.time = std::fmod(v.time, len);
                else v.playing = false;
            }
        }
    }

    // Finished voices go back to the pool.
    for (auto& v : m.voices)
        if (!m.sounding(v)) {
            m.release(v);
            v.playing = false;
        }
    // Both conditions must hold: erasing a voice that still has its source would lose that source
    // to the free list.
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Impl::Voice& v) { return !v.playing && !v.src; }),
                   m.voices.end());

    // Temporary sources (play at a point) free themselves once silent.
    auto temps = std::move(m.temporaries);
    // A moved-from vector has no promised content, hence the clear. Working on the moved list also
    // lets entries be added to the member while the loop runs.
    m.temporaries.clear();
    for (auto& h : temps) {
        AudioSource* s = h.get();
        if (!s) continue;
        if (isPlaying(*s)) m.temporaries.push_back(h);
        else w.destroy(s->gameObject());
    }
}

// Ends the source's previous main voice first, so it has at most one; its one-shots play on.
void AudioSystem::playMain(AudioSource& s) {
    Impl& m = *impl_;
    m.makeCurrent();
    for (auto& v : m.voices)
        if (v.owner == s.id() && !v.oneShot) {
            m.release(v);
            v.playing = false;
        }
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Impl::Voice& v) { return !v.playing && !v.src; }),
                   m.voices.end());
    m.start(s, s.clip, false, 1.f);
    // Added even if the start failed, so that the temporary object is still destroyed on the next
    // pass.
    if (s.destroysWhenDone()) m.temporaries.push_back(Handle<AudioSource>(s));
}

void AudioSystem::playOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float scale) {
    impl_->start(s, clip, true, std::isfinite(scale) ? scale : 1.f);
}

// Drops the voices at once instead of waiting for the next frame, so isPlaying() is false right
// after.
void AudioSystem::stopAll(const AudioSource& s) {
    Impl& m = *impl_;
    m.makeCurrent();
    for (auto& v : m.voices)
        if (v.owner == s.id()) {
            m.release(v);
            v.playing = false;
        }
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Impl::Voice& v) { return !v.playing && !v.src; }),
                   m.voices.end());
}

bool AudioSystem::isPlaying(const AudioSource& s) const {
    impl_->makeCurrent();
    for (const auto& v : impl_->voices)
        if (v.owner == s.id() && impl_->sounding(v)) return true;
    return false;
}

// Prefers the main voice; with only one-shots, the oldest listed one answers.
float AudioSystem::appliedGain(const AudioSource& s) const {
    const Impl& m = *impl_;
    m.makeCurrent();
    const Impl::Voice* best = nullptr;
    for (const auto& v : m.voices)
        if (v.owner == s.id() && (!best || (best->oneShot && !v.oneShot))) best = &v;
    if (!best) return 0.f;
    if (!best->src) return best->gain;
    ALfloat g = 0.f;
    alGetSourcef(best->src, AL_GAIN, &g);
    return g;
}

void AudioSystem::listenerEnabled(AudioListener& l) {
    // Removed first, so enabling again moves the listener to the end of the list without a
    // duplicate; activeListener() relies on that order.
    listenerDisabled(l);
    impl_->listeners.push_back(Handle<AudioListener>(l));
}

void AudioSystem::listenerDisabled(AudioListener& l) {
    auto& ls = impl_->listeners;
    Handle<AudioListener> h(l);
    ls.erase(std::remove(ls.begin(), ls.end(), h), ls.end());
}

}  // namespace engine
