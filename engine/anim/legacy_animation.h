#pragma once
// Clip animation by name: each clip gets a state (time, speed, weight, layer, wrap mode) and the
// animation system samples every playing state after the tick (world.h, step 7), writing the
// clips' curves into their float fields.
//
// play(name) starts a clip at full weight and stops the others of its layer (a clip that is
// already playing continues from where it is). crossFade(name, fadeLength) fades the clip in
// and the others of its layer out, linearly over fadeLength seconds of scaled time; faded-out
// states stop. Higher layers take weight first; what they leave goes to lower layers. Where the
// weights of the states that drive a value sum to less than 1, the rest keeps the value it had.
// A Once clip stops after writing its last frame; ClampForever holds the last frame and keeps
// playing; Loop and PingPong run until stopped.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

struct FieldInfo;

// Where one curve of a clip writes: found once, then kept while its component lives.
struct CurveTarget {
    Handle<Component> component;    // the component whose field the curve drives
    const FieldInfo* field = nullptr;
    Handle<GameObject> object;      // for setter curves: the animated object
    bool resolved() const { return field ? bool(component) : bool(object); }
};

struct AnimState {
    std::string name;
    std::shared_ptr<AnimClip> clip;
    bool enabled = false;  // playing
    float time = 0;        // seconds into the clip, unwrapped
    float speed = 1;
    float weight = 0;
    int layer = 0;
    WrapMode wrapMode = WrapMode::Default;  // Default: the component's wrapMode
    float length() const { return clip ? clip->length : 0.f; }

    // Fade in progress.
    float targetWeight = 0;
    float fadeRate = 0;  // weight per second; 0 = none
    bool stopWhenFaded = false;

    // The targets of the clip's curves, in curve order (rebuilt when the clip changes).
    std::vector<CurveTarget> targets;
    const AnimClip* targetsOf = nullptr;
};

class LegacyAnimation : public Component {
public:
    std::vector<std::shared_ptr<AnimClip>> clips;
    std::shared_ptr<AnimClip> defaultClip;
    bool playOnCreate = true;            // plays defaultClip on the first frame
    WrapMode wrapMode = WrapMode::Default;  // for states whose own wrap mode is Default (then Once)
    float defaultFadeLength = 0.3f;      // crossFade without a length

    // Adds a clip under `name` (its own name when empty); replaces a state of that name.
    void addClip(const std::shared_ptr<AnimClip>& clip, const std::string& name = "");
    // The state of a clip by name, or null. Valid until clips are added; do not keep it.
    AnimState* state(const std::string& name);
    // Plays the named clip, or defaultClip for "". False (logged) when there is no such clip.
    bool play(const std::string& name = "");
    // fadeLength < 0 uses defaultFadeLength; 0 is play().
    void crossFade(const std::string& name, float fadeLength = -1.f);
    void stop();
    void stop(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    float weight(const std::string& name) const;  // 0 for an unknown clip
    const std::vector<AnimState>& states() const { return states_; }

    // Advances the states by dt seconds and writes the curves (the animation system calls it).
    void sample(float dt);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;

private:
    friend class AnimationSystem;
    // Time not yet sampled, and frames counted, while the animation system samples it less often.
    float skippedTime_ = 0;
    unsigned skippedFrames_ = 0;
    // Samples the skipped time now: a play, fade or stop starts from where a sampling every
    // frame would be.
    void catchUp();
    void sync();
    WrapMode effectiveWrap(const AnimState& s) const;
    void apply();
    // The target of a state's curve, resolving it when needed; false (warned once) when the
    // curve cannot be applied.
    bool resolve(AnimState& s, size_t curve);
    void warnCurve(const AnimCurve& c, const std::string& problem);

    std::vector<AnimState> states_;
    std::vector<std::string> warned_;
    // One curve's value this frame (apply() reuses the list).
    struct Sample {
        const AnimCurve* curve;
        const CurveTarget* target;
        int layer;
        float weight, value;
    };
    std::vector<Sample> samples_;
    std::vector<size_t> group_;  // the samples of one driven value
    std::vector<char> used_;     // per sample: grouped already
};

}  // namespace engine
