#pragma once
// Samples every enabled LegacyAnimation and updates every Animator after the tick (world.h,
// step 7), with the frame's scaled time. Made on first use by the components.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

class LegacyAnimation;
class Animator;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(World&) {}
    void afterTick(World& w) override;

    void add(LegacyAnimation& a);
    void remove(LegacyAnimation& a);
    void add(Animator& a);
    void remove(Animator& a);

private:
    std::vector<Handle<LegacyAnimation>> animations_;
    std::vector<Handle<Animator>> animators_;
};

}  // namespace engine
