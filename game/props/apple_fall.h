#pragma once
// AppleFall: an apple hanging still (its rigid body without gravity) that falls when hit: the
// first hit plays its sound at a random pitch and switches gravity on; later hits do nothing.
#include "engine/core/component.h"

namespace game {

class AppleFall : public engine::Component {
public:
    void ApplyDamage(float damage);  // the value is ignored
};

void registerAppleFallTypes();

}  // namespace game
