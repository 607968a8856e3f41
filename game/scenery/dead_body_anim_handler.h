#pragma once
// DeadBodyAnimHandler: on an NPC's dead-body template. When the body is made, SetDeathAnim
// plays the headshot death (when the NPC died of a headshot and the clip is set) or the plain
// death on the body's LegacyAnimation. Without a clip the body keeps its template pose.
#include <memory>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"

namespace game {

class DeadBodyAnimHandler : public engine::Component {
public:
    std::shared_ptr<engine::AnimClip> simpleDeathAnim;
    std::shared_ptr<engine::AnimClip> headshotDeathAnim;

    void SetDeathAnim(bool isHeadshot);

private:
    void SetSimpleDeathAnim();
    void SetHeadshotDeathAnim();
    void PlayAsDefault(const std::shared_ptr<engine::AnimClip>& clip);
};

void registerDeadBodyAnimHandlerTypes();

}  // namespace game
