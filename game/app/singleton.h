#pragma once
// The survivors of the first scene (preferences, audio, scene router, loading screen manager,
// pause keys) register themselves the same way at creation: the first one becomes the instance
// and its object survives every scene change; a later one, which a reloaded first scene brings,
// destroys its own object, which then gets no frame at all (the engine skips objects waiting to
// be destroyed), so a duplicate never plays music or shows anything.
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace game {

// Called from onCreate: registers `self` in `instance` when none is registered and returns true;
// otherwise destroys self's object and returns false. Instances are never unregistered; the
// weak handle reads empty once the object is gone.
template <class T>
bool claimInstance(T& self, engine::Handle<T>& instance) {
    if (instance) {
        self.world().destroy(self.gameObject());
        return false;
    }
    instance = &self;
    self.world().keepAcrossScenes(self.gameObject());
    return true;
}

}  // namespace game
