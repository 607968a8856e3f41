/*
 * Plays clips on an object by keeping one state per clip name, each with its own time, weight,
 * fade and layer, and blending the playing states into component fields or setter calls. Calls
 * such as play, crossFade and stop only change the states; the values are written by sample, which
 * advances time and fades, applies the blend and then ends finished clips. The animation system
 * may sample less often than every frame, so those calls first catch up on the skipped time. Curve
 * targets are looked up by name once and kept with the state.
 */
#include "engine/anim/legacy_animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"

namespace engine {

namespace {

// Field writes from curves: errors are collected, nothing else is supported.
class CurveContext : public FieldContext {
public:
    // Holds the latest error only; apply puts it in the warning when a field refuses a value.
    std::string message;
    void error(const std::string& m) override { message = m; }
    void push(std::string_view) override {}
    void pop() override {}
    void resolveObject(const std::string&, std::function<std::string(GameObject*)>) override {
        message = "object references cannot be animated";
    }
    std::shared_ptr<Resource> loadResource(std::type_index, const std::string&) override {
        message = "resources cannot be animated";
        return nullptr;
    }
};

}  // namespace

// An existing state of that name gets the new clip but keeps its time, weight and speed; the
// clip's own speed is taken only when the state is made.
void LegacyAnimation::addClip(const std::shared_ptr<AnimClip>& clip, const std::string& name) {
    if (!clip) return;
    std::string n = name.empty() ? clip->name : name;
    if (std::find(clips.begin(), clips.end(), clip) == clips.end()) clips.push_back(clip);
    for (auto& s : states_)
        if (s.name == n) {
            s.clip = clip;
            return;
        }
    AnimState s;
    s.name = n;
    s.clip = clip;
    s.speed = clip->speed;
    states_.push_back(std::move(s));
}

// States follow `clips` and `defaultClip`, which data and game code may change at any time.
void LegacyAnimation::sync() {
    auto has = [&](const std::shared_ptr<AnimClip>& c) {
        return std::any_of(states_.begin(), states_.end(), [&](const AnimState& s) { return s.clip == c; });
    };
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] && !has(clips[i])) addClip(clips[i]);
    if (defaultClip && !has(defaultClip)) addClip(defaultClip);
}

// Syncs first, so a clip just put in `clips` can be found by name. The pointer is to the live
// state, and callers change it in place.
AnimState* LegacyAnimation::state(const std::string& name) {
    sync();
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// Gives time skipped by the animation system to the states that were playing during it. If 0.05 s
// were skipped before a play(), the old clip advances by 0.05 s and the new one still starts at 0.
// The counter is cleared before sampling so that a setter which calls back into play() does not
// spend the same time twice.
void LegacyAnimation::catchUp() {
    if (skippedTime_ <= 0) return;
    const float t = skippedTime_;
    skippedTime_ = 0;
    sample(t);
}

// Switches at once, with no fade: the other states of the target's layer go off and the target
// gets full weight, while other layers play on. An empty name means the state holding defaultClip.
// A failed lookup changes no weights and is logged once per message.
bool LegacyAnimation::play(const std::string& name) {
    catchUp();
    sync();
    AnimState* target = nullptr;
    if (name.empty()) {
        for (auto& s : states_)
            if (defaultClip && s.clip == defaultClip) target = &s;
    } else {
        target = state(name);
    }
    if (!target) {
        std::string what = name.empty() ? std::string("no default clip") : "no clip named '" + name + "'";
        if (std::find(warned_.begin(), warned_.end(), what) == warned_.end()) {
            warned_.push_back(what);
            Log::warning("LegacyAnimation on '" + World::pathOf(gameObject()) + "': " + what);
        }
        return false;
    }
    for (auto& s : states_)
        if (&s != target && s.layer == target->layer) {
            s.enabled = false;
            s.weight = 0;
            s.fadeRate = 0;
        }
    // A state that is already playing carries on from its present time, so calling play() every
    // frame does not restart it. One that was off is rewound here, since being replaced by another
    // clip leaves its old time in place.
    if (!target->enabled) target->time = 0;
    target->enabled = true;
    target->weight = target->targetWeight = 1;
    target->fadeRate = 0;
    target->stopWhenFaded = false;
    return true;
}

void LegacyAnimation::crossFade(const std::string& name, float fadeLength) {
    catchUp();
    // A negative or non-finite length asks for the default one. If the result is still not above
    // zero, the switch is an immediate play().
    if (fadeLength < 0 || !std::isfinite(fadeLength)) fadeLength = defaultFadeLength;
    if (fadeLength <= 0) {
        play(name);
        return;
    }
    AnimState* target = state(name);
    if (!target) {
        play(name);  // logs the missing clip
        return;
    }
    // Weight per second: a fade of 0.25 s gives 4, so a weight of 0 reaches 1 in 0.25 s, and one
    // already at 0.5 gets there in 0.125 s.
    float rate = 1.f / fadeLength;
    for (auto& s : states_)
        if (&s != target && s.layer == target->layer && s.enabled) {
            s.targetWeight = 0;
            s.fadeRate = rate;
            s.stopWhenFaded = true;
        }
    // Only a state that was off starts from zero. One still fading out keeps its time and weight
    // and turns back from there, which avoids a jump in the pose.
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0;
        target->weight = 0;
    }
    target->targetWeight = 1;
    target->fadeRate = rate;
    target->stopWhenFaded = false;
}

// Rewinds every state but writes nothing afterwards, so the driven values stay as they were last
// left.
void LegacyAnimation::stop() {
    catchUp();
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
        s.fadeRate = 0;
    }
}

void LegacyAnimation::stop(const std::string& name) {
    catchUp();
    if (AnimState* s = state(name)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fadeRate = 0;
    }
}

// A state that is fading out still counts as playing until its weight reaches zero. Being const,
// this does not sync.
bool LegacyAnimation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimState& s) { return s.enabled; });
}

bool LegacyAnimation::isPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

float LegacyAnimation::weight(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled ? s.weight : 0.f;
    return 0.f;
}

// The state's own mode wins, then the clip's, then the component's; if all three are Default, the
// clip plays once.
WrapMode LegacyAnimation::effectiveWrap(const AnimState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip && s.clip->wrapMode != WrapMode::Default) return s.clip->wrapMode;
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

// The order matters: times and weights move first, the pose is written from them, and only then
// are finished clips switched off, so their end pose is not missed. Fades use the same dt as the
// clip time, so a long step after skipped frames moves both equally far.
void LegacyAnimation::sample(float dt) {
    sync();
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        if (s.fadeRate > 0) {
            s.weight = math::moveTowards(s.weight, s.targetWeight, s.fadeRate * dt);
            if (s.weight == s.targetWeight) {
                s.fadeRate = 0;
                if (s.stopWhenFaded && s.weight <= 0) {
                    s.enabled = false;
                    s.time = 0;
                }
            }
        }
    }
    apply();
    // Once clips that reached their end have written their last frame: they stop now.
    for (auto& s : states_)
        if (s.enabled && effectiveWrap(s) == WrapMode::Once && (s.speed >= 0 ? s.time >= s.length() - 1e-5f : s.time <= 0)) {
            // The small tolerance absorbs rounding in the summed time. ClampForever states do not
            // end here: they hold their last value at their weight until something stops or
            // replaces them.
            s.enabled = false;
            s.weight = 0;
            s.time = 0;
        }
}

// Finds what curve i writes and keeps it in the state, dropping the kept targets when the clip or
// its number of curves changes. False leaves the curve out of this sampling only; the search runs
// again next time, so a child or component added later is picked up.
bool LegacyAnimation::resolve(AnimState& s, size_t i) {
    if (s.targetsOf != s.clip.get() || s.targets.size() != s.clip->curves.size()) {
        s.targets.assign(s.clip->curves.size(), CurveTarget{});
        s.targetsOf = s.clip.get();
    }
    CurveTarget& tg = s.targets[i];
    if (tg.resolved()) return true;
    const AnimCurve& c = s.clip->curves[i];
    tg = CurveTarget{};
    Transform* t = c.path.empty() ? &transform() : transform().find(c.path);
    // A missing child is passed over without a warning, unlike a missing type, component or field.
    if (!t) return false;
    // A setter needs just the object; the curve's component and field names are not looked at.
    if (c.setter) {
        tg.object = &t->gameObject();
        return true;
    }
    TypeRegistry& reg = TypeRegistry::instance();
    std::string problem;
    const TypeInfo* info = reg.find(c.component);
    Component* comp = nullptr;
    if (info)
        for (const auto& candidate : t->gameObject().allComponents())
            if (info->isInstance(*candidate)) {
                comp = candidate.get();
                break;
            }
    const FieldInfo* field = info ? reg.field(*info, c.field) : nullptr;
    if (!info) problem = "no component type '" + c.component + "'";
    else if (!comp) problem = "no " + c.component + " on the object";
    else if (!field) problem = c.component + " has no field '" + c.field + "'";
    if (problem.empty()) {
        tg.component = comp;
        tg.field = field;
        return true;
    }
    warnCurve(c, problem);
    return false;
}

void LegacyAnimation::warnCurve(const AnimCurve& c, const std::string& problem) {
    // Keyed by path and problem, so the same fault on the same child is logged once although the
    // curve is tried at each sampling.
    std::string key = c.path + "|" + problem;
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::warning("LegacyAnimation on '" + World::pathOf(gameObject()) + "': curve " +
                 (c.path.empty() ? "" : "at '" + c.path + "' ") + "cannot be applied: " + problem);
}

void LegacyAnimation::apply() {
    // Every driven value of every playing state, with its state's weight and layer. Curves are
    // grouped by what they write (the same field of the same component, or the same setter curve).
    std::vector<Sample>& samples = samples_;
    samples.clear();
    for (AnimState& s : states_) {
        if (!s.enabled || s.weight <= 0 || !s.clip) continue;
        float len = s.length();
        float t = s.time;
        // Maps the running time into the clip. For a length of 1, Loop turns 2.25 into 0.25, and
        // PingPong turns 1.3 into 2 - 1.3 = 0.7, on the way back. A zero length gives 0 in every
        // mode.
        switch (effectiveWrap(s)) {
            case WrapMode::Loop: t = len > 0 ? math::repeat(t, len) : 0; break;
            case WrapMode::PingPong: {
                float p = len > 0 ? math::repeat(t, 2 * len) : 0;
                t = p <= len ? p : 2 * len - p;
                break;
            }
            default: t = std::clamp(t, 0.f, len); break;
        }
        const auto& curves = s.clip->curves;
        // Samples keep pointers into s.targets. That holds because resolve resizes the list, if at
        // all, on a state's first curve, before any pointer to it is taken.
        for (size_t i = 0; i < curves.size(); ++i)
            if (resolve(s, i)) samples.push_back({&curves[i], &s.targets[i], s.layer, s.weight, curves[i].evaluate(t)});
    }
    if (samples.empty()) return;

    auto sameTarget = [](const Sample& a, const Sample& b) {
        // Functions cannot be compared, so setter curves match only when they are the same curve
        // on the same object; setters from different curves are called separately.
        if (a.curve->setter || b.curve->setter) return a.curve == b.curve && a.target->object == b.target->object;
        return a.target->component == b.target->component && a.target->field == b.target->field;
    };
    // Per value: higher layers take weight first, what they leave goes to lower layers; within
    // a layer weights above 1 in sum are normalised.
    std::vector<size_t>& group = group_;
    std::vector<char>& used = used_;
    used.assign(samples.size(), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (used[i]) continue;
        group.clear();
        for (size_t j = i; j < samples.size(); ++j)
            if (!used[j] && sameTarget(samples[i], samples[j])) {
                group.push_back(j);
                used[j] = 1;
            }
        // Higher layers first, in state order within a layer (groups are a handful: insertion).
        for (size_t k = 1; k < group.size(); ++k)
            for (size_t m = k; m > 0 && samples[group[m - 1]].layer < samples[group[m]].layer; --m)
                std::swap(group[m - 1], group[m]);
        float sum = 0, weight = 0, remaining = 1.f;
        // Each round takes one whole layer, and the inner loop moves g on. Take value 8 at weight
        // 0.25 on layer 1 and value 4 at weight 1 on layer 0: the first leaves 0.75, the second is
        // scaled to 0.75, and sum = 2 + 3 = 5 with weight 1. Once nothing remains, lower layers
        // are ignored.
        for (size_t g = 0; g < group.size() && remaining > 0;) {
            int layer = samples[group[g]].layer;
            size_t end = g;
            float layerSum = 0;
            while (end < group.size() && samples[group[end]].layer == layer) layerSum += samples[group[end++]].weight;
            float scale = layerSum > remaining ? remaining / layerSum : 1.f;
            for (; g < end; ++g) {
                sum += samples[group[g]].value * samples[group[g]].weight * scale;
                weight += samples[group[g]].weight * scale;
            }
            remaining -= std::min(layerSum, remaining);
        }
        if (weight <= 0) continue;
        const Sample& first = samples[i];
        // A setter has no current value to blend with, so it gets the weighted mean: a lone value
        // of 8 at weight 0.25 arrives as 8, not 2.
        if (first.curve->setter) {
            if (GameObject* go = first.target->object.get()) first.curve->setter(*go, sum / weight);
            continue;
        }
        Component* comp = first.target->component.get();
        if (!comp) continue;
        const FieldInfo& field = *first.target->field;
        float value = sum / weight;
        // For a lone value of 8 at weight 0.25 on a field now at 4, the result is 2 + 4 * 0.75 =
        // 5. Without getFloat the current value is read through JSON, and if that is not a number
        // the plain mean is kept.
        if (weight < 1.f) {  // the undriven rest keeps the current value
            if (field.getFloat) {
                value = sum + field.getFloat(*comp) * (1.f - weight);
            } else {
                nlohmann::json cur;
                field.write(*comp, cur);
                if (cur.is_number()) value = sum + cur.get<float>() * (1.f - weight);
            }
        }
        if (field.setFloat && std::isfinite(value)) {
            field.setFloat(*comp, value);
            continue;
        }
        // Reached by fields without a direct float setter and by non-finite values; a refusal is
        // logged through warnCurve.
        nlohmann::json j = value;
        CurveContext ctx;
        if (!field.read(*comp, j, ctx)) warnCurve(*first.curve, first.curve->component + "." + first.curve->field + ": " + ctx.message);
    }
}

void LegacyAnimation::onEnable() { world().system<AnimationSystem>().add(*this); }

void LegacyAnimation::onDisable() {
    // Uses findSystem rather than system, so disabling does not create the animation system just
    // to leave it.
    if (auto* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

void LegacyAnimation::onStart() {
    // Makes the states even when nothing is to play, so the const queries, which do not sync, can
    // see them.
    sync();
    if (playOnCreate && defaultClip) play();
}

}  // namespace engine
