#pragma once
// BreakableObject: a prop that breaks once its hit points are used up: debris particles, the
// breaking sound at a random pitch, renderer and collider off, then a clean-up routine that
// rescues bullet marks and arrows stuck in it and removes the object.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/damage/damage.h"

namespace engine {
class ParticleEmitter;
}

namespace game {

class BreakableObject : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 100;
    engine::Handle<engine::ParticleEmitter> breakParticles;
    bool broken = false;
    float cleanupDelay = 3;  // seconds of game time from breaking to removal

    void ApplyDamage(float damage);

    Receiver damageRole() const override { return Receiver::Breakable; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount); }

private:
    engine::Routine CleanupCo();
};

void registerBreakableObjectTypes();

}  // namespace game
