/*
 * Picks one of two death clips and plays it through the LegacyAnimation on the same object.
 * SetDeathAnim makes the choice and is also registered to be called by name; both branches end in
 * PlayAsDefault.
 */
#include "game/scenery/dead_body_anim_handler.h"

#include "engine/anim/legacy_animation.h"
#include "engine/core/game_object.h"
#include "engine/data/reflect.h"

namespace game {

void DeadBodyAnimHandler::SetDeathAnim(bool isHeadshot) {
    // A headshot without a headshot clip falls back to the plain death.
    if (isHeadshot && headshotDeathAnim) SetHeadshotDeathAnim();
    else SetSimpleDeathAnim();
}

void DeadBodyAnimHandler::SetSimpleDeathAnim() { PlayAsDefault(simpleDeathAnim); }
void DeadBodyAnimHandler::SetHeadshotDeathAnim() { PlayAsDefault(headshotDeathAnim); }

void DeadBodyAnimHandler::PlayAsDefault(const std::shared_ptr<engine::AnimClip>& clip) {
    engine::LegacyAnimation* anim = component<engine::LegacyAnimation>();
    if (!clip || !anim) return;
    // play() is given no clip, so the default has to be replaced before the call.
    anim->defaultClip = clip;
    anim->play();
}

void registerDeadBodyAnimHandlerTypes() {
    using D = DeadBodyAnimHandler;
    engine::TypeRegistry::instance()
        .add<DeadBodyAnimHandler>("DeadBodyAnimHandler")
        .field("simpleDeathAnim", &D::simpleDeathAnim)
        .field("headshotDeathAnim", &D::headshotDeathAnim)
        .method("SetDeathAnim", &D::SetDeathAnim);
}

}  // namespace game
