// The digest of a frame's plan: everything its draw calls read, so two frames with the same
// digest draw the same picture. Values are taken field by field (no padding bytes).
#include <cstring>

#include "engine/render/renderer_impl.h"

namespace engine {

namespace {

// 64-bit FNV-1a over 32-bit words: the plan is floats and ints.
class Digest {
public:
    // Multiplying after each xor makes the result depend on order, so the same words in another
    // order give another digest.
    void word(uint32_t w) {
        h_ ^= w;
        h_ *= 1099511628211ull;
    }
    // Takes the bit pattern, not the number: 0 and -0 count as different, which at worst costs a
    // redraw.
    void add(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        word(w);
    }
    void add(int i) { word(uint32_t(i)); }
    void add(unsigned u) { word(u); }
    void add(bool b) { word(b ? 1u : 0u); }
    void add(uint64_t v) {
        word(uint32_t(v));
        word(uint32_t(v >> 32));
    }
    // Widened explicitly, because on some platforms size_t is a type of its own that would match
    // none of the add overloads exactly.
    void count(size_t n) { add(uint64_t(n)); }
    void add(const Vec2& v) { add(v.x), add(v.y); }
    void add(const Vec3& v) { add(v.x), add(v.y), add(v.z); }
    void add(const Vec4& v) { add(v.x), add(v.y), add(v.z), add(v.w); }
    void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
    void add(const Mat4& m) {
        for (int c = 0; c < 4; ++c) add(m[c]);
    }
    // Follows buffers and casts without a check, so both must be set. Their GL names go in, not
    // the vertex data behind them.
    void add(const DrawItem& it) {
        add(unsigned(it.buffers->vao));
        add(it.buffers->indexCount);
        add(unsigned(it.casts->vao));
        add(it.firstIndex);
        add(it.indexCount);
        add(it.texture);
        add(it.model);
        add(it.color);
        add(it.uvTransform);
        add(it.unlit);
    }
    template <class T>
    void add(const std::vector<T>& v) {
        // The length goes first so that items cannot slide between neighbouring lists: {a}, {b}
        // and {a, b}, {} would otherwise hash alike.
        count(v.size());
        for (const T& x : v) add(x);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

// A new field that affects the picture must be added here too, or a change in it alone would leave
// the digest the same.
uint64_t FramePlan::signature(uint64_t cacheGeneration, const UiBatch& ui) const {
    Digest d;
    d.add(cacheGeneration);
    d.add(size.x), d.add(size.y), d.add(int(level));
    d.add(shadow.on);
    // With shadows off the other shadow fields are left out, so leftovers in them cannot make
    // equal frames look different.
    if (shadow.on) {
        d.add(shadow.lookup), d.add(shadow.params), d.add(shadow.viewProj), d.add(shadow.size);
        d.add(shadow.casters);
    }
    d.count(views.size());
    for (const CameraView& v : views) {
        d.add(int(v.clearMode)), d.add(v.clearColor), d.add(v.viewProj), d.add(v.eye), d.add(v.nearClip), d.add(v.farClip);
        d.add(v.ambientSky), d.add(v.ambientGround), d.add(v.sunDir), d.add(v.sunColor), d.add(v.pointCount);
        // Stops at pointCount; entries past it are not part of the view.
        for (int i = 0; i < v.pointCount; ++i) d.add(v.pointPosRange[i]), d.add(v.pointColor[i]);
        d.add(v.fogMode), d.add(v.fogColor), d.add(v.fogParams);
        d.add(v.sky), d.add(v.horizon), d.add(v.toSun), d.add(v.skySun);
        d.add(v.opaque), d.add(v.decals), d.add(v.blended);
        // These counts split fx into runs with different blending, so equal vertices with another
        // split draw differently.
        d.count(v.lineVerts), d.count(v.alphaVerts), d.count(v.tracerVerts), d.count(v.fx.size());
        for (const FxVertex& f : v.fx) d.add(f.pos), d.add(f.uv), d.add(unsigned(f.color));
    }
    d.count(ui.runs.size());
    for (const UiBatch::Run& r : ui.runs) d.add(r.id), d.count(r.first), d.count(r.count);
    d.count(ui.vertices.size());
    for (const UiVertex& u : ui.vertices) d.add(u.pos), d.add(u.uv), d.add(unsigned(u.color));
    return d.value();
}

}  // namespace engine
