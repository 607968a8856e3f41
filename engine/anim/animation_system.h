#pragma once
// Samples every enabled LegacyAnimation and updates every Animator after the tick (world.h,
// step 7), with the frame's scaled time. Made on first use by the components.
//
// With a viewer (the main camera's transform, set by whoever moves it), animations far from it
// or behind it are sampled less often, each with the time it skipped: they reach the very pose
// a sampling every frame gives at that time, a frame or three late, where nobody sees the
// difference. The frames they skip are spread, so not every far one samples in the same frame.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

class LegacyAnimation;
class Animator;
class Transform;

// How often an animation is sampled by its distance from the viewer.
struct AnimationLod {
    float nearDistance = 20;  // metres: within it, every frame (when in front of the viewer)
    float farDistance = 40;   // metres: from here, and behind the viewer beyond nearBehind
    float nearBehind = 6;     // metres: behind the viewer but within it, as in front
    int midEvery = 2;         // frames between samples between near and far
    int farEvery = 4;         // and far (or behind)
};

class AnimationSystem : public System {
public:
    explicit AnimationSystem(World&) {}
    void afterTick(World& w) override;

    // The transform animations are seen from; empty (the default): every animation every frame.
    void setViewer(const Handle<Transform>& viewer) { viewer_ = viewer; }
    AnimationLod lod;
    // Frames between two samples of an animation at `position`, as the viewer stood at the last
    // sampling.
    int sampleEvery(const Vec3& position) const;

    void add(LegacyAnimation& a);
    void remove(LegacyAnimation& a);
    void add(Animator& a);
    void remove(Animator& a);

private:
    std::vector<Handle<LegacyAnimation>> animations_;
    std::vector<Handle<Animator>> animators_;
    Handle<Transform> viewer_;
    Vec3 viewerAt_{0.f}, viewerForward_{0.f, 0.f, 1.f};
    bool hasViewer_ = false;
};

}  // namespace engine
