/*
 * Moves a bar by rewriting its horizontal anchors from a phase that runs from 0 towards 2 and
 * wraps. onEnable places the bar without touching the phase, so a re-enabled bar goes on from
 * where it stopped.
 */
#include "game/app/loading_indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/ui/rect_transform.h"

namespace game {

void LoadingIndicator::onEnable() { Place(); }

void LoadingIndicator::onTick() {
    // A cycle of zero or less holds the phase still instead of dividing by it.
    if (cycleSeconds > 0) phase = std::fmod(phase + world().clock().unscaledDeltaTime / cycleSeconds, 2.f);
    Place();
}

void LoadingIndicator::Place() {
    engine::RectTransform* rt = bar.get();
    if (!rt) return;
    const float w = std::clamp(barWidth, 0.f, 1.f);
    float t = phase < 1 ? phase : 2 - phase;  // there and back
    t = t * t * (3 - 2 * t);                  // ease in and out at the ends
    // With phase 1.5 and barWidth 0.25, t folds to 0.5, easing keeps it there, and the bar spans
    // 0.375 to 0.625.
    const float x = t * (1 - w);
    rt->anchorMin.x = x;
    rt->anchorMax.x = x + w;
}

void registerLoadingIndicatorTypes() {
    engine::TypeRegistry::instance()
        .add<LoadingIndicator>("LoadingIndicator")
        .field("bar", &LoadingIndicator::bar)
        .field("cycleSeconds", &LoadingIndicator::cycleSeconds)
        .field("barWidth", &LoadingIndicator::barWidth)
        .state("phase", &LoadingIndicator::phase);
}

}  // namespace game
