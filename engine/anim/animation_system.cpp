/*
 * Keeps lists of handles to animation components and runs them once per frame after the tick.
 * Components enter and leave through add and remove, and entries whose object is gone are dropped
 * at the end of each pass.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"

namespace engine {

namespace {
// Adding a component twice is harmless; a second entry would advance its clip twice per frame.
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

void AnimationSystem::add(LegacyAnimation& a) { addUnique(animations_, a); }
void AnimationSystem::remove(LegacyAnimation& a) { removeOne(animations_, a); }
void AnimationSystem::add(Animator& a) { addUnique(animators_, a); }
void AnimationSystem::remove(Animator& a) { removeOne(animators_, a); }

void AnimationSystem::afterTick(World& w) {
    float dt = w.clock().deltaTime;
    // Copies: sampling may write fields whose setters enable or disable components.
    auto animators = animators_;
    for (auto& h : animators)
        if (Animator* a = h.get(); a && a->isActiveAndEnabled()) a->update();
    // Copied only after the animators have run, so a LegacyAnimation they cause to be added is
    // still sampled this frame.
    auto animations = animations_;
    for (auto& h : animations)
        if (LegacyAnimation* a = h.get(); a && a->isActiveAndEnabled()) a->sample(dt);
    auto dead = [](const auto& h) { return !h; };
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), dead), animators_.end());
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(), dead), animations_.end());
}

}  // namespace engine
