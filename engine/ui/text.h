#pragma once
// A text label. The renderer draws `text` inside the RectTransform's rectangle with the font
// (a font file path under the data folder, e.g. "Fonts/DejaVuSans.ttf"; empty: the default
// font), at fontSize canvas units, aligned by `alignment`. Lines break at '\n' only.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { color = Color::rgba(0.196f, 0.196f, 0.196f, 1.f); }
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;
};

}  // namespace engine
