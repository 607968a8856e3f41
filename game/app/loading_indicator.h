#pragma once
// LoadingIndicator: the moving part of the loading screen. It slides `bar` back and forth across
// its parent (the track), easing at each end, one way every `cycleSeconds` of real time, so it
// moves even while the game clock is stopped. The bar covers `barWidth` of the track's width.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class RectTransform;
}

namespace game {

class LoadingIndicator : public engine::Component {
public:
    engine::Handle<engine::RectTransform> bar;  // child of the track, its anchors are set here
    float cycleSeconds = 1.2f;                   // one sweep from one end to the other
    float barWidth = 0.25f;                      // fraction of the track

protected:
    void onEnable() override;
    void onTick() override;

private:
    friend void registerLoadingIndicatorTypes();
    void Place();
    float phase = 0;  // sweeps done, fractional; even whole numbers at the left end
};

void registerLoadingIndicatorTypes();

}  // namespace game
