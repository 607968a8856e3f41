#pragma once
// Root of a UI tree. The object that carries it covers the whole screen; every UI element below
// it has a RectTransform. With ScaleWithScreenSize, one canvas unit is `scaleFactor()` screen
// pixels, blended (logarithmically) between fitting the reference width (match 0) and the
// reference height (match 1). Canvases draw in ascending sortOrder (equal: scene order); later
// drawn is on top and receives the pointer first. With focusNavigation off, nothing under the
// canvas takes the UI's focus (focus.h): for a layer whose keys the game reads itself.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.5f;  // 0: width, 1: height
    int sortOrder = 0;
    bool focusNavigation = true;

    float scaleFactor() const;
    // Screen size in pixels (from the input system; 1280x720 before any is known).
    Vec2 screenSize() const;

protected:
    // Makes sure the world has an EventSystem and a UiFocus, so any scene with UI gets pointer
    // events and the keys' focus.
    void onCreate() override;
};

}  // namespace engine
