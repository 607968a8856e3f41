/*
 * Simulates short-lived points on the CPU. emit appends particles up to the cap; onTick first
 * emits the continuous share, then ages, moves and compacts the same vector, so a newborn particle
 * already moves in its first tick.
 */
#include "engine/render/particle_emitter.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
uint32_t gSeed = 0x9e3779b9u;
float next01(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
}
}  // namespace

void ParticleEmitter::emit(int count) {
    // Zero means unseeded. Stepping the shared seed lets emitters differ, and the low bit keeps
    // the result non-zero.
    if (rng_ == 0) rng_ = (gSeed += 0x6d2b79f5u) | 1u;
    Vec3 origin = transform().position();
    Vec3 fwd = transform().forward();
    int room = maxParticles - int(particles_.size());
    for (int i = 0; i < count && i < room; ++i) {
        // A random direction on the sphere, pulled towards forward as spread falls.
        float z = next01(rng_) * 2 - 1, a = next01(rng_) * 2 * math::kPi;
        float r = std::sqrt(std::max(0.f, 1 - z * z));
        Vec3 d{r * std::cos(a), r * std::sin(a), z};
        // The small term leaves a usable length when fwd and d cancel, as at spread 0.5 with d =
        // -fwd.
        Vec3 dir = math::normalize(glm::mix(fwd, d, math::clamp01(spread)) + 1e-4f * d);
        float sp = speed * (0.5f + 0.5f * next01(rng_));
        float life = lifetime * (0.7f + 0.3f * next01(rng_));
        particles_.push_back({origin, dir * sp, 0.f, life > 1e-3f ? life : 1e-3f});
    }
}

void ParticleEmitter::onStart() {
    if (emitOnStart > 0) emit(emitOnStart);
}

void ParticleEmitter::onTick() {
    float dt = world().clock().deltaTime;
    if (rate > 0) {
        // Rate 30 at dt 0.05 gives 1.5: one particle now, 0.5 carried over.
        rateCarry_ += rate * dt;
        int n = int(rateCarry_);
        rateCarry_ -= float(n);
        if (n > 0) emit(n);
    }
    Vec3 g{0, -9.81f * gravity * dt, 0};
    size_t out = 0;
    for (auto& p : particles_) {
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity += g;
        p.position += p.velocity * dt;
        particles_[out++] = p;
    }
    particles_.resize(out);
}

}  // namespace engine
