/*
 * Turns world positions into places on a round map whose rim has radius 1, and keeps the items and
 * the route shown there. Every placement goes through toMapUnits, so route and items share one
 * centre, rotation and scale. Route segments are then cut by clipToUnitCircle, both for the
 * visible pieces and for the exit point that itemOnMap uses for the route's end item. Results are
 * computed afresh on each call; the only cache is an item's last known position.
 */
#include "engine/platform/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

// Each call made while the target exists refreshes the cache, hence the mutable fields. Once a
// target has been seen, its last place wins over desc.position for good, even after the target is
// gone.
Vec3 MinimapItem::worldPosition() const {
    if (Transform* t = desc.target.get()) {
        lastKnown_ = t->position();
        known_ = true;
        return lastKnown_;
    }
    return known_ ? lastKnown_ : desc.position;
}

void MinimapItem::onTick() { worldPosition(); }  // remembers where a followed target was

float MinimapItem::displayScale(double time) const {
    if (desc.effect != MinimapEffect::Pulse) return 1.f;
    // The sine swings the scale by 0.25 around 1.25: it is 1.5 at time 0.25 and 1 at time 0.75.
    return 1.25f + 0.25f * float(std::sin(time * 2.0 * math::kPi));  // one breath per second
}

Minimap* Minimap::find(World& w, int index) {
    auto all = w.findComponents<Minimap>(true);
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)] : nullptr;
}

MinimapItem& Minimap::createItem(const MinimapItemDesc& d) {
    GameObject& g = world().createObject("Minimap Item", &transform());
    auto& item = g.addComponent<MinimapItem>();
    item.desc = d;
    // Fills the cache now, so an item whose target vanishes before the first tick still has the
    // target's place.
    item.worldPosition();
    return item;
}

void Minimap::destroyItem(MinimapItem* item) {
    if (!item) return;
    GameObject& g = item->gameObject();
    // An object already on its way out is left alone, so a second call in that time does nothing.
    if (g.isBeingDestroyed()) return;
    world().destroyImmediate(g);
}

void Minimap::setRoute(std::vector<Vec3> points, MinimapItem* end) {
    route = std::move(points);
    routeEnd = Handle<MinimapItem>(end);
}

void Minimap::clearRoute() {
    route.clear();
    routeEnd = Handle<MinimapItem>();
}

Vec2 Minimap::toMapUnits(const Vec3& p) const {
    Vec3 origin{0.f};
    float yaw = 0;
    if (Transform* t = target.get()) {
        origin = t->position();
        const Vec3 f = t->forward();
        // A target looking straight up or down has no heading on the ground. The yaw then stays 0
        // and world +z points up on the map.
        if (rotateWithTarget && (std::abs(f.x) + std::abs(f.z)) > 1e-5f) yaw = std::atan2(f.x, f.z);
    }
    // The floor keeps a zero or negative radius from dividing by zero or mirroring the map.
    const float view = viewRadius > 0.01f ? viewRadius : 0.01f;
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const Vec2 d{p.x - origin.x, p.z - origin.z};
    // Example: the target faces +x, so yaw is 90 degrees, and a point 30 units ahead has d = (30,
    // 0). The rotation gives (0, 30), and a viewRadius of 60 makes it (0, 0.5), halfway up the
    // map.
    return Vec2{d.x * cy - d.y * sy, d.x * sy + d.y * cy} / view;
}

namespace {
// The part of the segment a-b inside the unit circle, as fractions [t0, t1] along it (false: none).
bool clipToUnitCircle(Vec2 a, Vec2 b, float& t0, float& t1) {
    const Vec2 d = b - a;
    // Coefficients of |a + t*d|^2 = 1 as a quadratic in t; C is at most 0 when a lies inside. From
    // (0, 0) to (2, 0), A = 4, B = 0 and C = -1 give the roots -0.5 and 0.5, clamped to [0, 0.5].
    const float A = glm::dot(d, d), B = 2 * glm::dot(a, d), C = glm::dot(a, a) - 1;
    // Both ends practically coincide, and dividing by A would blow up: the point is wholly in or
    // wholly out.
    if (A < 1e-12f) {
        t0 = 0;
        t1 = 1;
        return C <= 0;
    }
    const float disc = B * B - 4 * A * C;
    if (disc <= 0) return false;
    const float root = std::sqrt(disc);
    t0 = std::max(0.f, (-B - root) / (2 * A));
    t1 = std::min(1.f, (-B + root) / (2 * A));
    // Fails when both crossings lie before a or beyond b, as clamping then leaves no length.
    return t0 < t1;
}
}  // namespace

std::vector<std::pair<Vec2, Vec2>> Minimap::routeOnMap(float rim) const {
    std::vector<std::pair<Vec2, Vec2>> out;
    if (!(rim > 0)) return out;
    for (size_t i = 1; i < route.size(); ++i) {
        // Dividing by rim turns its circle into the unit circle for the clip; the results are
        // scaled back.
        const Vec2 a = toMapUnits(route[i - 1]) / rim, b = toMapUnits(route[i]) / rim;
        float t0, t1;
        if (clipToUnitCircle(a, b, t0, t1)) out.emplace_back((a + (b - a) * t0) * rim, (a + (b - a) * t1) * rim);
    }
    return out;
}

std::optional<Vec2> Minimap::routeExit() const {
    // The first point at which the walk along the route crosses the rim going out.
    for (size_t i = 1; i < route.size(); ++i) {
        const Vec2 a = toMapUnits(route[i - 1]), b = toMapUnits(route[i]);
        float t0, t1;
        // A visible part that ends before b means the route leaves here. With t1 equal to 1 the
        // walk is still inside at b, so the next segment decides.
        if (clipToUnitCircle(a, b, t0, t1) && t1 < 1) return a + (b - a) * t1;
        if (!clipToUnitCircle(a, b, t0, t1) && glm::length(a) > 1) return glm::normalize(a);  // began outside
    }
    return std::nullopt;
}

Vec2 Minimap::itemOnMap(const MinimapItem& item, bool* offMap) const {
    const Vec2 o = toMapUnits(item.worldPosition());
    const float len = glm::length(o);
    // Set from the true position before any return, so it also holds when the item is drawn at the
    // route's exit.
    if (offMap) *offMap = len > 1;
    if (len <= 1) return o;
    if (routeEnd.get() == &item)
        if (const std::optional<Vec2> exit = routeExit()) return *exit;
    // Straight towards the item: (3, 4) has length 5 and lands at (0.6, 0.8). The end item also
    // comes here when its route has no exit.
    return o / len;
}

// Looks at direct children only, which is where createItem puts them.
std::vector<MinimapItem*> Minimap::items() const {
    std::vector<MinimapItem*> out;
    for (Transform* ch : transform().children())
        if (!ch->gameObject().isBeingDestroyed())
            if (auto* it = ch->gameObject().component<MinimapItem>()) out.push_back(it);
    return out;
}

}  // namespace engine

#include "engine/data/reflect.h"

namespace engine {
void registerMinimapTypes() {
    // Repeated calls must not add the same types twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = TypeRegistry::instance();
    r.add<Minimap>("Minimap")
        .field("target", &Minimap::target)
        .field("viewRadius", &Minimap::viewRadius)
        .field("rotateWithTarget", &Minimap::rotateWithTarget)
        .field("routeColor", &Minimap::routeColor)
        .field("routeWidth", &Minimap::routeWidth)
        .state("route", &Minimap::route)
        .state("routeEnd", &Minimap::routeEnd);
    r.add<MinimapItem>("MinimapItem")
        .field("offscreenSize", &MinimapItem::offscreenSize)
        .field("circleRadius", &MinimapItem::circleRadius)
        .field("circleColor", &MinimapItem::circleColor)
        .property("position", &MinimapItem::worldPosition, nullptr);
}
}  // namespace engine
