/*
 * Drops requests without positive strength and time, then clamps, records and plays the rest on
 * one lazily created, replaceable instance.
 */
#include "engine/platform/vibration.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {
std::unique_ptr<Vibration>& slot() {
    static std::unique_ptr<Vibration> v;
    return v;
}
}  // namespace

Vibration& Vibration::instance() {
    auto& s = slot();
    if (!s) s = std::make_unique<Vibration>();
    return *s;
}

// Destroys the previous object, so references from earlier instance() calls must not be used
// afterwards.
void Vibration::setInstance(std::unique_ptr<Vibration> v) { slot() = std::move(v); }

void Vibration::vibrate(float strength, float seconds) {
    if (!(strength > 0) || !(seconds > 0)) return;  // also NaN
    strength = std::min(strength, 1.f);
    seconds = std::min(seconds, kMaxSeconds);
    const World* w = World::currentOrNull();
    requests_.push_back({++count_, strength, seconds, w ? w->clock().frameCount : 0});
    // One pop per push is enough; after 257 requests the list starts at number 2.
    if (requests_.size() > kKept) requests_.pop_front();
    play(strength, seconds);
}

}  // namespace engine
