#pragma once
// ExplosionVisual: the self-contained behaviour of an explosion visual template (the bomb's
// fireball): its flash light fades to dark over `lightFadeTime` and the whole object removes
// itself `lifetime` seconds of game time after its first frame. Particles burst on their own
// (ParticleEmitter::emitOnStart).
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Light;
}

namespace game {

class ExplosionVisual : public engine::Component {
public:
    float lifetime = 4;        // seconds until the object removes itself
    engine::Handle<engine::Light> flash;
    float lightFadeTime = 0.8f;

protected:
    void onStart() override;
    void onTick() override;

private:
    float age_ = 0;
    float flashIntensity_ = 0;
};

void registerExplosionVisualTypes();

}  // namespace game
