#pragma once
// Immediate-mode text for diagnostics (the frame-time counter): call Debug::label every frame
// the label should show; the renderer draws this frame's labels over the UI and forgets them at
// the end of the frame. Rectangles are in screen pixels with the origin at the top-left, as in
// immediate-mode GUIs.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct LabelStyle {
    int fontSize = 14;  // pixels
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
};

class DebugLabels : public System {
public:
    explicit DebugLabels(World&) {}
    struct Label {
        Rect rect;  // top-left origin
        std::string text;
        LabelStyle style;
    };
    void add(Label l);
    const std::vector<Label>& labels() const { return labels_; }
    void endFrame(World&) override { labels_.clear(); }

private:
    std::vector<Label> labels_;
};

namespace Debug {
// Queues a label in the running world for this frame.
void label(const Rect& topLeftRect, const std::string& text, const LabelStyle& style = {});
}

}  // namespace engine
