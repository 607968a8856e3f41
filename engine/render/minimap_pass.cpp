// The minimap overlay: a round map centred on the map's target (rotated so the target's
// forward points up, when asked), circle areas, then item icons; items beyond the rim are
// clamped to it at their off-screen size or hidden. The map fills its object's RectTransform
// when it has one, else a square in the top-right corner.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/platform/minimap.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {

void disc(UiBatch& b, Vec2 c, float r, uint32_t color, int segments = 32) {
    b.begin(nullptr);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * math::kPi * float(i) / float(segments), a1 = 2 * math::kPi * float(i + 1) / float(segments);
        b.triangle(c, c + r * Vec2(std::sin(a0), std::cos(a0)), c + r * Vec2(std::sin(a1), std::cos(a1)), {0.5f, 0.5f},
                   {0.5f, 0.5f}, {0.5f, 0.5f}, color);
    }
}

Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void Renderer::Impl::collectMinimap(glm::ivec2 size) {
    Minimap* map = Minimap::find(world);
    if (!map || !map->isActiveAndEnabled()) return;
    Rect area;
    if (auto* rt = map->gameObject().component<RectTransform>()) {
        area = rt->screenRect();
    } else {
        float side = std::round(float(std::min(size.x, size.y)) * 0.3f), margin = std::round(side * 0.06f);
        area = {float(size.x) - side - margin, float(size.y) - side - margin, side, side};
    }
    Vec2 centre = area.center();
    float radius = std::min(area.width, area.height) * 0.5f;
    if (radius < 2) return;
    disc(ui, centre, radius + 2, packColor({1, 1, 1, 0.6f}));
    disc(ui, centre, radius, packColor({0.05f, 0.08f, 0.1f, 0.65f}));

    // World x/z to map pixels: the target's forward is up, its right is right.
    const float view = map->viewRadius > 0.01f ? map->viewRadius : 0.01f;
    auto toMap = [&](const Vec3& p) { return map->toMapUnits(p) * radius; };
    // The route, clipped to the circle: a band of quads along each piece.
    if (map->routeColor.a > 0 && map->routeWidth > 0) {
        const uint32_t rc = packColor(map->routeColor);
        const float hw = map->routeWidth * 0.5f;
        ui.begin(nullptr);
        // Clipped inside the rim by half the line's width: no part of it shows past the map.
        for (const auto& [a0, b0] : map->routeOnMap(std::max(0.f, (radius - hw) / radius))) {
            const Vec2 a = centre + a0 * radius, b = centre + b0 * radius;
            const Vec2 d = b - a;
            const float l = glm::length(d);
            if (l < 0.01f) continue;
            const Vec2 n = Vec2(-d.y, d.x) / l * hw;
            const Vec2 uv{0.5f, 0.5f};
            ui.triangle(a + n, b + n, b - n, uv, uv, uv, rc);
            ui.triangle(a + n, b - n, a - n, uv, uv, uv, rc);
        }
    }
    auto items = map->items();
    for (MinimapItem* it : items) {
        if (!it->isActiveAndEnabled() || it->circleRadius <= 0 || it->circleColor.a <= 0) continue;
        Vec2 o = toMap(it->worldPosition());
        float r = it->circleRadius / view * radius;
        if (glm::length(o) - r > radius) continue;
        disc(ui, centre + o, r, packColor(it->circleColor));
    }
    double time = world.clock().realtimeSinceStartup;
    for (MinimapItem* it : items) {
        if (!it->isActiveAndEnabled()) continue;
        bool off = false;
        Vec2 o = map->itemOnMap(*it, &off) * radius;  // off the map: on the rim, along the route for its end
        float s = it->desc.size;
        if (off) {
            if (it->offscreenSize <= 0) continue;
            s = it->offscreenSize;
        }
        s *= it->displayScale(time);
        Vec2 p = centre + o;
        const Sprite* icon = it->desc.icon.get();
        if (icon && icon->texture) {
            Vec2 uv0{icon->rect.x / float(icon->texture->width), 1.f - icon->rect.y / float(icon->texture->height)};
            Vec2 uv1{(icon->rect.x + icon->rect.width) / float(icon->texture->width),
                     1.f - (icon->rect.y + icon->rect.height) / float(icon->texture->height)};
            ui.begin(icon->texture);
            ui.quad({p.x - s * 0.5f, p.y - s * 0.5f, s, s}, uv0, uv1, packColor(it->desc.color));
        } else {
            Color c = icon ? mul(it->desc.color, icon->solidColor) : it->desc.color;
            disc(ui, p, s * 0.5f, packColor(c), 16);
        }
    }
    // The target itself: an arrow pointing up in the centre.
    ui.begin(nullptr);
    float a = std::max(4.f, radius * 0.06f);
    ui.triangle(centre + Vec2(0, a), centre + Vec2(a * 0.7f, -a * 0.7f), centre + Vec2(-a * 0.7f, -a * 0.7f), {0.5f, 0.5f},
                {0.5f, 0.5f}, {0.5f, 0.5f}, packColor(Color::white()));
}

}  // namespace engine
