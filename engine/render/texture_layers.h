#pragma once
// How the textures of a merged block share one texture array: every layer has the size of the
// largest texture (the widest, the tallest). A texture whose sides divide the layer's is
// repeated across it, and its part's texture coordinates are scaled to match: it then reads
// exactly as alone, at every mipmap level. Any other is stretched over the layer (resampled),
// which filters a little differently where it shrinks on screen.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace engine {

struct LayerSize {
    int width = 1, height = 1;
};

// The layer size for these textures (unusable ones count as 1 x 1).
LayerSize layerSize(const std::vector<std::shared_ptr<Texture>>& layers);
// How many times `t` repeats across a layer of `size`, per side: whole numbers when its sides
// divide the layer's, else (1, 1) (stretched). Texture coordinates of its parts are multiplied
// by 1 / repeats.
glm::ivec2 layerRepeats(const Texture& t, LayerSize size);
// The layer's pixels (width * height * 4, rows top to bottom): `t` repeated or stretched as
// above; white for a texture without usable pixels.
std::vector<uint8_t> layerPixels(const std::shared_ptr<Texture>& t, LayerSize size);
// The next mipmap level of `layers` layers of w x h (halved sides, at least 1): the mean of each
// 2 x 2 block, or bilinear where a side is odd. Made here rather than by the driver, which on a
// software rasterizer takes up to a tenth of a second an array.
std::vector<uint8_t> halfLevel(const uint8_t* pixels, int w, int h, int layers);

}  // namespace engine
