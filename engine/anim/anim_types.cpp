/*
 * Makes the animation components and clip files available to data by registering the clip loader
 * and then both component types. The quoted names are separate from the C++ members, so renaming a
 * member leaves data working, while changing a string breaks whatever refers to it.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/data/reflect.h"

namespace engine {

void registerAnimTypes() {
    registerAnimClipLoader();
    auto& r = TypeRegistry::instance();
    r.add<Animator>("Animator")
        .field("parameters", &Animator::parameters)
        .field("parameterStates", &Animator::parameterStates)
        .field("transitionLength", &Animator::transitionLength)
        .property("currentState", &Animator::currentState, nullptr)
        .method("setBool", &Animator::setBool)
        .method("getBool", &Animator::getBool);
    // The casts choose between overloads of isPlaying and stop; the isPlaying that takes a clip
    // name is registered as isClipPlaying to keep the two apart. Overloading play or crossFade
    // would require a cast there too.
    r.add<LegacyAnimation>("LegacyAnimation")
        .field("clips", &LegacyAnimation::clips)
        .field("defaultClip", &LegacyAnimation::defaultClip)
        .field("playOnCreate", &LegacyAnimation::playOnCreate)
        .field("wrapMode", &LegacyAnimation::wrapMode)
        .field("defaultFadeLength", &LegacyAnimation::defaultFadeLength)
        .property("isPlaying", static_cast<bool (LegacyAnimation::*)() const>(&LegacyAnimation::isPlaying), nullptr)
        .method("play", &LegacyAnimation::play)
        .method("crossFade", &LegacyAnimation::crossFade)
        .method("stop", static_cast<void (LegacyAnimation::*)()>(&LegacyAnimation::stop))
        .method("isClipPlaying", static_cast<bool (LegacyAnimation::*)(const std::string&) const>(&LegacyAnimation::isPlaying));
}

}  // namespace engine
