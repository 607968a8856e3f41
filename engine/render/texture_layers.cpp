#include "engine/render/texture_layers.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool usable(const std::shared_ptr<Texture>& t) {
    return t && t->width > 0 && t->height > 0 && t->pixels.size() >= size_t(t->width) * size_t(t->height) * 4;
}

// The two source texels and the weight of the second, for each of `to` texel centres spread
// over `from` texels (bilinear between texel centres, wrapping as the texture repeats).
struct Tap {
    int a, b;
    float t;
};
std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        float f = (float(i) + 0.5f) * float(from) / float(to) - 0.5f;
        int a = int(std::floor(f));
        out[size_t(i)] = {((a % from) + from) % from, ((a + 1) % from + from) % from, f - float(a)};
    }
    return out;
}

// `src` (w x h) at `dw` x `dh`, bilinear between texel centres.
void resize(const uint8_t* src, int w, int h, int dw, int dh, uint8_t* out) {
    const std::vector<Tap> xs = taps(w, dw), ys = taps(h, dh);
    for (const Tap& y : ys) {
        const uint8_t* r0 = src + size_t(y.a) * size_t(w) * 4;
        const uint8_t* r1 = src + size_t(y.b) * size_t(w) * 4;
        for (const Tap& x : xs)
            for (int c = 0; c < 4; ++c) {
                float top = float(r0[x.a * 4 + c]) * (1 - x.t) + float(r0[x.b * 4 + c]) * x.t;
                float bottom = float(r1[x.a * 4 + c]) * (1 - x.t) + float(r1[x.b * 4 + c]) * x.t;
                *out++ = uint8_t(std::clamp(top * (1 - y.t) + bottom * y.t + 0.5f, 0.f, 255.f));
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
        resize(t->pixels.data(), t->width, t->height, size.width, size.height, out.data());
        return out;
    }
    const size_t row = size_t(t->width) * 4;
    for (size_t y = 0; y < h; ++y)
        for (int r = 0; r < k.x; ++r)
            std::copy_n(t->pixels.data() + (y % size_t(t->height)) * row, row, out.data() + y * w * 4 + size_t(r) * row);
    return out;
}

std::vector<uint8_t> halfLevel(const uint8_t* src, int w, int h, int layers) {
    const int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
    std::vector<uint8_t> out(size_t(dw) * size_t(dh) * 4 * size_t(layers));
    const size_t from = size_t(w) * size_t(h) * 4, to = size_t(dw) * size_t(dh) * 4;
    for (int l = 0; l < layers; ++l) {
        const uint8_t* s = src + size_t(l) * from;
        uint8_t* d = out.data() + size_t(l) * to;
        if (dw * 2 == w && dh * 2 == h) {
            // Even sides: each texel the mean of the four under it.
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        auto at = [&](int sx, int sy) { return unsigned(s[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)]); };
                        // Pairs across, then the two rows, each rounded up: as a GL driver's
                        // own mipmaps come out (llvmpipe's, to the last bit).
                        const unsigned top = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + 1) / 2;
                        const unsigned bottom = (at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 1) / 2;
                        d[(size_t(y) * size_t(dw) + size_t(x)) * 4 + size_t(c)] = uint8_t((top + bottom + 1) / 2);
                    }
        } else {
            resize(s, w, h, dw, dh, d);
        }
    }
    return out;
}

}  // namespace engine
