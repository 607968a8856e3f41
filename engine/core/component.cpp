/*
 * Forwards a component's requests to its owner object and, through that, to the world and its
 * routine scheduler, so the owner must be set before any of these calls.
 */
#include "engine/core/component.h"

#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/type_names.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

void Component::setEnabled(bool on) {
    // Setting the same value again returns here, so the world hears only of real changes.
    if (enabled_ == on) return;
    enabled_ = on;
    owner_->world().componentEnabledChanged(*this);
}

void Component::noTick(uint8_t pass) {
    noTicks_ |= pass;
    owner_->world().tickSkipped(*this, pass);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy() && !destroyed_; }

std::string_view Component::typeName() const { return typeNameOf(typeid(*this)); }

RoutineHandle Component::startRoutine(Routine r) {
    // An inactive or destroyed object cannot run routines (they would be stopped at once).
    if (!owner_->activeInHierarchy() || destroyed_) return {};
    // Started under this component's id, which is what lets stopAllRoutines() find it again.
    return world().scheduler().start(std::move(r), id());
}
void Component::stopRoutine(RoutineHandle h) { world().scheduler().stop(h); }
void Component::stopAllRoutines() { world().scheduler().stopAll(id()); }
bool Component::isRoutineRunning(RoutineHandle h) const { return world().scheduler().isRunning(h); }

}  // namespace engine
