#pragma once
// Simple particles: camera-facing soft discs that fly out, fall with gravity, fade and shrink
// over their lifetime. emit(count) makes a burst (explosions, muzzle flashes, impacts);
// `rate` emits continuously; `emitOnStart` bursts on the first frame (effect templates).
// Simulated on scaled time, so a paused game freezes them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include <cstdint>

namespace engine {

class ParticleEmitter : public Component {
public:
    Color color = Color::white();          // at birth
    Color endColor{1, 1, 1, 0};             // at death (blended over the lifetime)
    float lifetime = 1;                     // seconds
    float speed = 5;                        // metres per second at birth
    float size = 0.3f;                      // metres at birth
    float endSize = 0.1f;                   // metres at death
    float gravity = 0;                      // multiplier of 9.81 m/s² downwards
    float spread = 1;                       // 0: along forward only, 1: every direction
    float rate = 0;                         // particles per second while enabled
    int emitOnStart = 0;
    bool additive = true;                   // glow (fire, flashes) or plain alpha (smoke, dust)
    int maxParticles = 500;

    void emit(int count);
    void clear() { particles_.clear(); }
    int aliveCount() const { return int(particles_.size()); }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float life;
    };
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    void onStart() override;
    void onTick() override;

private:
    std::vector<Particle> particles_;
    float rateCarry_ = 0;
    uint32_t rng_ = 0;  // visual-only random state, kept apart from the game's random source
};

}  // namespace engine
