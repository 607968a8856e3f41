/*
 * Keeps minimap items as child objects of the map and works out where each one is and how large it
 * appears. The child list is the only record of the items, so creating or destroying a child is
 * all it takes to add or remove one. Each tick refreshes the position remembered for a followed
 * target.
 */
#include "engine/platform/minimap.h"

#include <cmath>

#include "engine/core/world.h"

namespace engine {

// Although const, this updates the mutable memory of the target's place. The fixed position is
// used only if no target was ever seen.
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
    // The sine runs from -1 to 1, so the scale is 1.5 at time 0.25 and 1 at time 0.75.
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
    // Called for its side effect: a target destroyed before the first tick still leaves its place
    // behind.
    item.worldPosition();
    return item;
}

void Minimap::destroyItem(MinimapItem* item) {
    if (!item) return;
    GameObject& g = item->gameObject();
    // An object already on its way out is left to the removal in progress.
    if (g.isBeingDestroyed()) return;
    world().destroyImmediate(g);
}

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
    // Makes repeated calls harmless, so the types are added once.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = TypeRegistry::instance();
    r.add<Minimap>("Minimap")
        .field("target", &Minimap::target)
        .field("viewRadius", &Minimap::viewRadius)
        .field("rotateWithTarget", &Minimap::rotateWithTarget);
    r.add<MinimapItem>("MinimapItem")
        .field("offscreenSize", &MinimapItem::offscreenSize)
        .field("circleRadius", &MinimapItem::circleRadius)
        .field("circleColor", &MinimapItem::circleColor)
        .property("position", &MinimapItem::worldPosition, nullptr);
}
}  // namespace engine
