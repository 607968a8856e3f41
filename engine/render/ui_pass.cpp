// The UI pass: canvases in draw order (images with sprites, colours and fill amounts; texts),
// the minimap overlay, the UI focus's ring, then this frame's debug labels — all as screen-pixel
// quads.
#include "engine/render/gl.h"

#include <algorithm>
#include <cmath>

#include "engine/render/debug_label.h"
#include "engine/render/mesh.h"
#include "engine/platform/minimap.h"
#include "engine/render/renderer_impl.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace engine {

void UiBatch::begin(const std::shared_ptr<Texture>& t) {
    if (!runs.empty() && runs.back().texture == t) return;
    runs.push_back({t, vertices.size(), 0, 0});
}

void UiBatch::triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, uint32_t color) {
    vertices.insert(vertices.end(), {{a, ua, color}, {b, ub, color}, {c, uc, color}});
    runs.back().count += 3;
}

// Two triangles share the diagonal from min to max; uv0 belongs to the min corner and uv1 to the
// max corner.
void UiBatch::quad(const Rect& r, Vec2 uv0, Vec2 uv1, uint32_t color) {
    Vec2 p0 = r.min(), p1 = r.max();
    triangle(p0, {p1.x, p0.y}, p1, uv0, {uv1.x, uv0.y}, uv1, color);
    triangle(p0, p1, {p0.x, p1.y}, uv0, uv1, {uv0.x, uv1.y}, color);
}

namespace {

Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A sprite's texture coordinates: bottom-left and top-right (GL t runs down the picture).
void spriteUv(const Sprite* s, Vec2& uv0, Vec2& uv1) {
    // The whole texture, kept when there is no sprite, no texture or no usable size to divide by.
    uv0 = {0, 1};
    uv1 = {1, 0};
    if (!s || !s->texture || s->texture->width <= 0 || s->texture->height <= 0) return;
    float W = float(s->texture->width), H = float(s->texture->height);
    // With a 256x128 texture and a sprite rect of x 64, y 32, 64 wide and 64 high, uv0 is (0.25,
    // 0.75) and uv1 is (0.5, 0.25).
    uv0 = {s->rect.x / W, 1.f - s->rect.y / H};
    uv1 = {(s->rect.x + s->rect.width) / W, 1.f - (s->rect.y + s->rect.height) / H};
}

// Radial fill, clockwise from the top: a fan from the centre through the rectangle's corners
// up to the cut angle, so straight edges stay exact.
void radialFill(UiBatch& b, const Rect& r, Vec2 uv0, Vec2 uv1, float fill, uint32_t color) {
    Vec2 c = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    if (hw <= 0 || hh <= 0) return;
    auto edgePoint = [&](float a) {  // angle clockwise from +y
        Vec2 d{std::sin(a), std::cos(a)};
        float t = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f, std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f);
        return c + d * t;
    };
    auto uvOf = [&](Vec2 p) {
        Vec2 f = (p - r.min()) / r.size();
        return uv0 + (uv1 - uv0) * f;
    };
    float end = 2 * math::kPi * fill;
    // Angle from straight up to the top-right corner. It lies between 0 and a quarter turn, so the
    // four corner angles below come in ascending order.
    float k = std::atan2(hw, hh);
    std::vector<float> angles{0.f};
    // Only corners before the cut become fan points. Half a square ends at pi, so the angles are
    // 0, pi/4, 3pi/4 and pi, giving three triangles.
    for (float a : {k, math::kPi - k, math::kPi + k, 2 * math::kPi - k})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    Vec2 uc = uvOf(c);
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 p = edgePoint(angles[i]), q = edgePoint(angles[i + 1]);
        b.triangle(c, p, q, uc, uvOf(p), uvOf(q), color);
    }
}

}  // namespace

void Renderer::Impl::text(const std::string& font, const std::string& s, float px, const Rect& r, int anchor,
                          uint32_t color) {
    if (s.empty()) return;
    TextLayout l = fonts.layout(font, s, px, r, TextAnchor(anchor));
    if (!l.atlas || l.quads.empty()) return;
    ui.begin(l.atlas);
    for (const auto& q : l.quads) ui.quad(q.rect, q.uv0, q.uv1, color);
}

void Renderer::Impl::collectUi(glm::ivec2 size) {
    ui.clear();
    // The minimap draws in its canvas's place, over that canvas and under the ones sorted
    // above it (a loading screen, a dialog); without a canvas it draws over every one.
    const Canvas* mapCanvas = nullptr;  // the outermost canvas above the map: the one sorted
    if (Minimap* map = Minimap::find(world))
        for (const Transform* t = &map->transform(); t; t = t->parent())
            if (const Canvas* c = t->gameObject().component<Canvas>()) mapCanvas = c;
    bool mapCanvasSeen = false, mapDrawn = false;
    for (const UiDrawItem& item : uiDrawList(world)) {
        if (mapCanvas && !mapDrawn) {
            if (item.canvas == mapCanvas) {
                mapCanvasSeen = true;
            } else if (mapCanvasSeen) {
                collectMinimap(size);
                mapDrawn = true;
            }
        }
        RectTransform* rt = item.graphic->rectTransform();
        if (!rt) continue;
        Rect r = rt->screenRect();
        if (auto* img = dynamic_cast<Image*>(item.graphic)) {
            const Sprite* sp = img->sprite.get();
            Color c = img->color;
            if (sp && !sp->texture) c = mul(c, sp->solidColor);
            if (c.a <= 0) continue;
            Vec2 uv0, uv1;
            spriteUv(sp, uv0, uv1);
            ui.begin(sp ? sp->texture : nullptr);
            uint32_t pc = packColor(c);
            float fill = img->type == ImageType::Filled ? img->fillAmount() : 1.f;
            if (fill <= 0) continue;
            if (fill >= 1) {
                ui.quad(r, uv0, uv1, pc);
            } else if (img->fillMethod == FillMethod::Horizontal) {
                ui.quad({r.x, r.y, r.width * fill, r.height}, uv0, {uv0.x + (uv1.x - uv0.x) * fill, uv1.y}, pc);
            } else if (img->fillMethod == FillMethod::Vertical) {
                ui.quad({r.x, r.y, r.width, r.height * fill}, uv0, {uv1.x, uv0.y + (uv1.y - uv0.y) * fill}, pc);
            } else {
                radialFill(ui, r, uv0, uv1, fill, pc);
            }
        } else if (auto* t = dynamic_cast<Text*>(item.graphic)) {
            if (t->color.a <= 0) continue;
            text(t->font, t->text, float(t->fontSize) * rt->scaleFactor(), r, int(t->alignment), packColor(t->color));
        }
    }
    if (!mapDrawn) collectMinimap(size);
    if (const UiFocus* focus = world.findSystem<UiFocus>()) focusRing(*focus);
    if (auto* labels = world.findSystem<DebugLabels>())
        for (const auto& l : labels->labels()) {
            Rect r = l.rect;
            r.y = float(size.y) - (l.rect.y + l.rect.height);  // top-left origin to bottom-left
            text("", l.text, float(l.style.fontSize), r, int(l.style.alignment), packColor(l.style.color));
        }
    // Uploaded now (a text's new glyphs grow its atlas), so the frame's plan names them as drawn.
    for (auto& run : ui.runs) run.id = run.texture ? cache.texture(run.texture) : cache.white();
}

// The focus's ring: a band in the focus's colour inside a darker one, so it reads on light and
// dark screens alike.
void Renderer::Impl::focusRing(const UiFocus& focus) {
    Rect r;
    float stroke = 0;
    if (!focus.ringRect(r, stroke)) return;
    auto band = [&](Rect o, float w, uint32_t color) {
        ui.quad({o.x, o.y, o.width, w}, {0, 0}, {1, 1}, color);
        ui.quad({o.x, o.y + o.height - w, o.width, w}, {0, 0}, {1, 1}, color);
        ui.quad({o.x, o.y + w, w, o.height - 2 * w}, {0, 0}, {1, 1}, color);
        ui.quad({o.x + o.width - w, o.y + w, w, o.height - 2 * w}, {0, 0}, {1, 1}, color);
    };
    const float edge = UiFocus::ringEdge(stroke);
    ui.begin(nullptr);
    band(r, stroke + 2 * edge, packColor(Color{0.f, 0.f, 0.f, 0.7f}));
    band({r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, stroke, packColor(focus.ringColor));
}

void Renderer::Impl::flushUi(glm::ivec2 size) {
    if (ui.vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProg);
    glUniform2f(uiScreen, float(size.x), float(size.y));
    glUniform1i(uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    uiStream.upload(ui.vertices.data(), ui.vertices.size() * sizeof(UiVertex));
    uiStream.bind();
    for (const auto& run : ui.runs) {
        if (!run.count) continue;
        glBindTexture(GL_TEXTURE_2D, run.id);
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
}


}  // namespace engine
