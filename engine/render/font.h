#pragma once
// Internal to the renderer: TrueType text through FreeType. Each (font file, pixel size) pair
// rasterises glyphs on demand into its own atlas, an engine Texture (coverage in alpha, white
// colour) that the GPU cache uploads again whenever glyphs were added.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct GlyphQuad {
    Rect rect;        // screen pixels, origin bottom-left
    Vec2 uv0, uv1;    // atlas texture coordinates of the rect's bottom-left and top-right
};

struct TextLayout {
    std::shared_ptr<Texture> atlas;  // null when no font could be loaded
    std::vector<GlyphQuad> quads;
    Vec2 size{0.f};                  // width of the widest line, height of the lines
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    // Lays out UTF-8 text in `rect` (lines break at '\n') at `pixelSize`, aligned by `anchor`.
    // `fontFile`: a path under the data folder; empty or unreadable: DejaVu Sans (the failure
    // is logged once per file).
    TextLayout layout(const std::string& fontFile, const std::string& text, float pixelSize, const Rect& rect,
                      TextAnchor anchor);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The default font file (DejaVu Sans from fonts-dejavu-core).
const char* defaultFontPath();

}  // namespace engine
