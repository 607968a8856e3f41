#include "engine/render/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    if (rng_ == 0) rng_ = (gSeed += 0x6d2b79f5u) | 1u;
    Vec3 origin = transform().position();
    Vec3 fwd = transform().forward();
    // Room left under the cap (none when it is below what lives, or negative).
    const int64_t room = std::max<int64_t>(0, int64_t(maxParticles) - int64_t(particles_.size()));
    const int64_t n = std::min<int64_t>(count, room);
    for (int64_t i = 0; i < n; ++i) {
        // A random direction on the sphere, pulled towards forward as spread falls.
        float z = next01(rng_) * 2 - 1, a = next01(rng_) * 2 * math::kPi;
        float r = std::sqrt(std::max(0.f, 1 - z * z));
        Vec3 d{r * std::cos(a), r * std::sin(a), z};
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
        // The whole particles due; the carry keeps the fraction. A rate beyond any use (1e30 a
        // second, from a template or the console) fills the emitter to its cap, no more.
        rateCarry_ += rate * dt;
        const float due = std::floor(rateCarry_);
        rateCarry_ = std::isfinite(rateCarry_) ? rateCarry_ - due : 0.f;
        const int64_t room = std::max<int64_t>(0, int64_t(maxParticles) - int64_t(particles_.size()));
        const int n = math::saturatingInt(std::min<double>(due, double(room)));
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
