/*
 * Stores tracer segments for a world, ageing them at the end of each frame and dropping the
 * expired ones.
 */
#include "engine/render/line_renderer.h"

namespace engine {

void Tracers::add(const Vec3& from, const Vec3& to, Color color, float width, float duration) {
    if (segments_.size() >= 4096) return;  // a runaway spawner must not exhaust memory
    segments_.push_back({from, to, color, width, duration > 0 ? duration : 0.f});
}

void Tracers::endFrame(World& w) {
    float dt = w.clock().deltaTime;
    size_t out = 0;
    for (auto& s : segments_) {
        s.age += dt;
        if (s.age >= s.duration) continue;
        // Survivors move down in order: if the second of three expires, the third takes index 1
        // and resize() cuts the tail.
        segments_[out++] = s;
    }
    segments_.resize(out);
}

void drawTracer(const Vec3& from, const Vec3& to, Color color, float width, float duration) {
    World::current().system<Tracers>().add(from, to, color, width, duration);
}

}  // namespace engine
