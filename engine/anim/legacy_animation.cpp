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

struct Target {
    Component* comp = nullptr;
    const FieldInfo* field = nullptr;
};

}  // namespace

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

AnimState* LegacyAnimation::state(const std::string& name) {
    sync();
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool LegacyAnimation::play(const std::string& name) {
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
    if (!target->enabled) target->time = 0;
    target->enabled = true;
    target->weight = target->targetWeight = 1;
    target->fadeRate = 0;
    target->stopWhenFaded = false;
    return true;
}

void LegacyAnimation::crossFade(const std::string& name, float fadeLength) {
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
    float rate = 1.f / fadeLength;
    for (auto& s : states_)
        if (&s != target && s.layer == target->layer && s.enabled) {
            s.targetWeight = 0;
            s.fadeRate = rate;
            s.stopWhenFaded = true;
        }
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0;
        target->weight = 0;
    }
    target->targetWeight = 1;
    target->fadeRate = rate;
    target->stopWhenFaded = false;
}

void LegacyAnimation::stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
        s.fadeRate = 0;
    }
}

void LegacyAnimation::stop(const std::string& name) {
    if (AnimState* s = state(name)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fadeRate = 0;
    }
}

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

WrapMode LegacyAnimation::effectiveWrap(const AnimState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip && s.clip->wrapMode != WrapMode::Default) return s.clip->wrapMode;
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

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
            s.enabled = false;
            s.weight = 0;
            s.time = 0;
        }
}

void LegacyAnimation::apply() {
    // Every driven value of every playing state, with its state's weight and layer.
    struct Sample {
        const AnimCurve* curve;
        int layer;
        float weight, value;
    };
    std::vector<Sample> samples;
    for (const AnimState& s : states_) {
        if (!s.enabled || s.weight <= 0 || !s.clip) continue;
        float len = s.length();
        float t = s.time;
        switch (effectiveWrap(s)) {
            case WrapMode::Loop: t = len > 0 ? math::repeat(t, len) : 0; break;
            case WrapMode::PingPong: {
                float p = len > 0 ? math::repeat(t, 2 * len) : 0;
                t = p <= len ? p : 2 * len - p;
                break;
            }
            default: t = std::clamp(t, 0.f, len); break;
        }
        for (const AnimCurve& c : s.clip->curves) samples.push_back({&c, s.layer, s.weight, c.evaluate(t)});
    }
    if (samples.empty()) return;

    // Per value: higher layers take weight first, what they leave goes to lower layers; within
    // a layer weights above 1 in sum are normalised.
    struct Acc {
        const AnimCurve* curve;  // the first curve naming the value (for its target)
        float sum = 0, weight = 0;
    };
    std::vector<Acc> acc;
    auto sameTarget = [](const AnimCurve& a, const AnimCurve& b) {
        return &a == &b || (!a.setter && !b.setter && a.path == b.path && a.component == b.component && a.field == b.field);
    };
    std::vector<bool> used(samples.size(), false);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (used[i]) continue;
        std::vector<size_t> group;
        for (size_t j = i; j < samples.size(); ++j)
            if (!used[j] && sameTarget(*samples[i].curve, *samples[j].curve)) {
                group.push_back(j);
                used[j] = true;
            }
        std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return samples[a].layer > samples[b].layer; });
        Acc a{samples[i].curve};
        float remaining = 1.f;
        for (size_t g = 0; g < group.size() && remaining > 0;) {
            int layer = samples[group[g]].layer;
            size_t end = g;
            float sum = 0;
            while (end < group.size() && samples[group[end]].layer == layer) sum += samples[group[end++]].weight;
            float scale = sum > remaining ? remaining / sum : 1.f;
            for (; g < end; ++g) {
                a.sum += samples[group[g]].value * samples[group[g]].weight * scale;
                a.weight += samples[group[g]].weight * scale;
            }
            remaining -= std::min(sum, remaining);
        }
        if (a.weight > 0) acc.push_back(a);
    }

    TypeRegistry& reg = TypeRegistry::instance();
    for (const Acc& a : acc) {
        const AnimCurve& c = *a.curve;
        Transform* t = c.path.empty() ? &transform() : transform().find(c.path);
        if (!t) continue;
        if (c.setter) {
            c.setter(t->gameObject(), a.sum / a.weight);
            continue;
        }
        Target tg;
        const TypeInfo* info = reg.find(c.component);
        if (info) {
            for (const auto& comp : t->gameObject().allComponents())
                if (info->isInstance(*comp)) {
                    tg.comp = comp.get();
                    break;
                }
            tg.field = reg.field(*info, c.field);
        }
        std::string problem;
        if (!info) problem = "no component type '" + c.component + "'";
        else if (!tg.comp) problem = "no " + c.component + " on the object";
        else if (!tg.field) problem = c.component + " has no field '" + c.field + "'";
        CurveContext ctx;
        if (problem.empty()) {
            float value = a.sum / a.weight;
            if (a.weight < 1.f) {  // the undriven rest keeps the current value
                nlohmann::json cur;
                tg.field->write(*tg.comp, cur);
                if (cur.is_number()) value = a.sum + cur.get<float>() * (1.f - a.weight);
            }
            nlohmann::json j = value;
            if (!tg.field->read(*tg.comp, j, ctx)) problem = c.component + "." + c.field + ": " + ctx.message;
        }
        if (!problem.empty()) {
            std::string key = c.path + "|" + problem;
            if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
                warned_.push_back(key);
                Log::warning("LegacyAnimation on '" + World::pathOf(gameObject()) + "': curve " +
                             (c.path.empty() ? "" : "at '" + c.path + "' ") + "cannot be applied: " + problem);
            }
        }
    }
}

void LegacyAnimation::onEnable() { world().system<AnimationSystem>().add(*this); }

void LegacyAnimation::onDisable() {
    if (auto* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

void LegacyAnimation::onStart() {
    sync();
    if (playOnCreate && defaultClip) play();
}

}  // namespace engine
