#pragma once
// The UI as the renderer and the event system see it.
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

// A component the layout pass places things for (layout groups, sliders). It registers with
// the world's EventSystem while it is enabled on an active object.
class UiLayoutItem {
public:
    virtual ~UiLayoutItem() = default;
    // Appends every value its placement reads or writes: the pass places again only when this
    // differs from what it saw after the last placement.
    virtual void layoutInputs(std::vector<float>& out) const = 0;
    virtual void place() = 0;
};

// Places what changed, for the layout items under an active canvas, parents before children.
// Objects without UI cost nothing.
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
