/*
 * Once per frame, updates the enabled animators and then samples the enabled animations, some of
 * them at a lower rate depending on where the viewer stands. Components are held by handle, so one
 * that is destroyed drops out by itself and is swept from the lists at the end of the pass. Time
 * an animation skips is kept on the component and handed over whole at its next sampling.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
template <class T>
void addUnique(std::vector<Handle<T>>& v, T& c) {
    Handle<T> h(c);
    if (std::find(v.begin(), v.end(), h) == v.end()) v.push_back(h);
}
template <class T>
void removeOne(std::vector<Handle<T>>& v, T& c) {
    Handle<T> h(c);
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}
}  // namespace

void AnimationSystem::add(LegacyAnimation& a) {
    // Spread over the frames: the far ones do not all sample in the same frame.
    a.skippedFrames_ = unsigned(animations_.size());
    a.skippedTime_ = 0;
    addUnique(animations_, a);
}
void AnimationSystem::remove(LegacyAnimation& a) { removeOne(animations_, a); }
void AnimationSystem::add(Animator& a) { addUnique(animators_, a); }
void AnimationSystem::remove(Animator& a) { removeOne(animators_, a); }

// Uses the viewer as cached by the last afterTick. With the default distances, an object 25 m
// ahead gives 2, one 10 m behind gives 4 and one 5 m behind gives 1. The floor of 1 keeps a zero
// or negative setting out of the modulo in afterTick.
int AnimationSystem::sampleEvery(const Vec3& position) const {
    if (!hasViewer_) return 1;
    const Vec3 d = position - viewerAt_;
    const float distance = glm::length(d);
    const bool behind = glm::dot(d, viewerForward_) < 0 && distance > lod.nearBehind;
    if (behind || distance >= lod.farDistance) return std::max(1, lod.farEvery);
    if (distance >= lod.nearDistance) return std::max(1, lod.midEvery);
    return 1;
}

void AnimationSystem::afterTick(World& w) {
    float dt = w.clock().deltaTime;
    hasViewer_ = false;
    if (Transform* v = viewer_.get(); v && v->gameObject().activeInHierarchy()) {
        viewerAt_ = v->position();
        viewerForward_ = v->forward();
        hasViewer_ = true;
    }
    // Copies: sampling may write fields whose setters enable or disable components.
    auto animators = animators_;
    // Animators go first, so a cross-fade they start is already advanced by this frame's sampling.
    for (auto& h : animators)
        if (Animator* a = h.get(); a && a->isActiveAndEnabled()) a->update();
    auto animations = animations_;
    for (auto& h : animations)
        if (LegacyAnimation* a = h.get(); a && a->isActiveAndEnabled()) {
            const int every = sampleEvery(a->transform().position());
            // Added before the decision to skip, so no time is lost: at 60 frames a second and
            // every = 4, the sampling gets about 0.067 s in one step.
            a->skippedTime_ += dt;
            if (every > 1 && ++a->skippedFrames_ % every != 0) continue;
            a->sample(a->skippedTime_);
            a->skippedTime_ = 0;
        }
    auto dead = [](const auto& h) { return !h; };
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), dead), animators_.end());
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(), dead), animations_.end());
}

}  // namespace engine
