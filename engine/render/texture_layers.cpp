#include "engine/render/texture_layers.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool usable(const std::shared_ptr<Texture>& t) {
    return t && t->width > 0 && t->height > 0 && t->pixels.size() >= size_t(t->width) * size_t(t->height) * 4;
}

// `t`'s pixels at w x h: bilinear between the texel centres, wrapping at the edges as the
// texture repeats.
void stretch(const Texture& t, int w, int h, uint8_t* out) {
    auto texel = [&](int x, int y, int c) {
        x = ((x % t.width) + t.width) % t.width;
        y = ((y % t.height) + t.height) % t.height;
        return float(t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = 0; y < h; ++y) {
        float fy = (float(y) + 0.5f) * float(t.height) / float(h) - 0.5f;
        int y0 = int(std::floor(fy));
        float ty = fy - float(y0);
        for (int x = 0; x < w; ++x) {
            float fx = (float(x) + 0.5f) * float(t.width) / float(w) - 0.5f;
            int x0 = int(std::floor(fx));
            float tx = fx - float(x0);
            for (int c = 0; c < 4; ++c) {
                float top = texel(x0, y0, c) * (1 - tx) + texel(x0 + 1, y0, c) * tx;
                float bottom = texel(x0, y0 + 1, c) * (1 - tx) + texel(x0 + 1, y0 + 1, c) * tx;
                *out++ = uint8_t(std::clamp(top * (1 - ty) + bottom * ty + 0.5f, 0.f, 255.f));
            }
        }
    }
}

}  // namespace

LayerSize layerSize(const std::vector<std::shared_ptr<Texture>>& layers) {
    LayerSize s;
    for (const auto& t : layers)
        if (usable(t)) {
            s.width = std::max(s.width, t->width);
            s.height = std::max(s.height, t->height);
        }
    return s;
}

glm::ivec2 layerRepeats(const Texture& t, LayerSize size) {
    if (t.width <= 0 || t.height <= 0 || size.width % t.width != 0 || size.height % t.height != 0) return {1, 1};
    return {size.width / t.width, size.height / t.height};
}

std::vector<uint8_t> layerPixels(const std::shared_ptr<Texture>& t, LayerSize size) {
    const size_t w = size_t(size.width), h = size_t(size.height);
    std::vector<uint8_t> out(w * h * 4, 255);
    if (!usable(t)) return out;
    const glm::ivec2 k = layerRepeats(*t, size);
    if (k == glm::ivec2(1) && (t->width != size.width || t->height != size.height)) {
        stretch(*t, size.width, size.height, out.data());
        return out;
    }
    const size_t row = size_t(t->width) * 4;
    for (size_t y = 0; y < h; ++y)
        for (int r = 0; r < k.x; ++r)
            std::copy_n(t->pixels.data() + (y % size_t(t->height)) * row, row, out.data() + y * w * 4 + size_t(r) * row);
    return out;
}

}  // namespace engine
