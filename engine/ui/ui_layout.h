#pragma once
// The UI as the renderer and the event system see it.
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

// Runs every active layout group and slider visual update (parents before children).
void layoutUi(World& w);

struct UiDrawItem {
    Canvas* canvas;
    Graphic* graphic;
};
// Every enabled graphic on an active object under a canvas, in draw order: canvases by
// sortOrder (equal: scene order), then each canvas's hierarchy depth-first. Later items draw
// on top. Pointers valid for this frame only.
std::vector<UiDrawItem> uiDrawList(World& w);

}  // namespace engine
