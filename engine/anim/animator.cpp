/*
 * Turns named booleans into a current state and starts a cross-fade when that state changes.
 * setBool() merely stores a value; update() compares the resulting state with applied_, the one it
 * last acted on. Enabling the component adds it to the animation system and disabling removes it.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animation_system.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

bool Animator::declared(const std::string& name) const {
    return parameters.empty() || std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

void Animator::setBool(const std::string& name, bool value) {
    if (!declared(name)) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.push_back(name);
            Log::warning("Animator on '" + World::pathOf(gameObject()) + "': no parameter named '" + name + "'");
        }
        return;
    }
    values_[name] = value;
}

bool Animator::getBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

std::string Animator::currentState() const {
    for (size_t i = 0; i < parameters.size() && i < parameterStates.size(); ++i)
        if (!parameterStates[i].empty() && getBool(parameters[i])) return parameterStates[i];
    return "";
}

void Animator::update() {
    std::string now = currentState();
    if (now == applied_) return;
    // Recorded even when the state is empty or there is no LegacyAnimation to fade, so an
    // unchanged state is not tried again. Going through the empty state clears it, and the earlier
    // state can then fade in anew.
    applied_ = now;
    if (now.empty()) return;
    if (auto* anim = gameObject().component<LegacyAnimation>()) anim->crossFade(now, transitionLength);
}

void Animator::onEnable() { world().system<AnimationSystem>().add(*this); }

void Animator::onDisable() {
    if (auto* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

}  // namespace engine
