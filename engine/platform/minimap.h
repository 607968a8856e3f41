#pragma once
// The minimap kit: a Minimap component (the overlay) that follows a target and holds items,
// each a MinimapItem component on its own child object, so game code keeps Handle<MinimapItem>
// and a destroyed item reads as empty. The renderer draws the map and its items; headless
// runs keep the same state without drawing.
//
// Items sit at a fixed world position or follow a target transform (at its last known place
// once the target is gone). Off the map's edge an item is drawn at the rim at offscreenSize
// (0: hidden when off the map). A circle area is a filled disc of a world radius around it.
//
// A route (world points, a walking path) is drawn as a line clipped to the map's circle, so it
// never shows outside the map. Its end item, while off the map, sits on the rim where the route
// leaves the circle instead of straight towards the item. With no route, the item points straight.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class Sprite;
class World;

enum class MinimapEffect { None, Pulse };

// What an item looks like and where it is.
struct MinimapItemDesc {
    Handle<Transform> target;   // followed when set
    Vec3 position{0.f};         // used without a target
    float size = 10.f;          // icon size in map pixels
    Color color = Color::white();
    std::shared_ptr<Sprite> icon;  // null: a plain dot of `color`
    MinimapEffect effect = MinimapEffect::None;
};

class MinimapItem : public Component {
public:
    MinimapItemDesc desc;
    float offscreenSize = 0.f;
    float circleRadius = 0.f;  // world units; 0: no circle
    Color circleColor = Color::clear();

    void setOffscreenSize(float size) { offscreenSize = size; }
    void setCircleArea(float radius, Color color) { circleRadius = radius; circleColor = color; }
    void setIcon(std::shared_ptr<Sprite> icon) { desc.icon = std::move(icon); }
    // The target's position while it exists, else the last known or fixed position.
    Vec3 worldPosition() const;
    // Icon scale for drawing at `time` seconds (pulsing items breathe between 1 and 1.5).
    float displayScale(double time) const;

protected:
    void onTick() override;

private:
    mutable Vec3 lastKnown_{0.f};
    mutable bool known_ = false;
};

class Minimap : public Component {
public:
    Handle<Transform> target;       // the map centres on it (the player)
    float viewRadius = 60.f;        // world units from the centre to the edge
    bool rotateWithTarget = true;   // the target's forward points up on the map

    // The scene's n-th minimap in scene order (null: none).
    static Minimap* find(World& w, int index = 0);

    // The route drawn on the map and the item it leads to.
    std::vector<Vec3> route;
    Handle<MinimapItem> routeEnd;
    Color routeColor{1.f, 0.85f, 0.3f, 0.9f};
    float routeWidth = 3.f;  // map pixels

    void setTarget(Transform* t) { target = Handle<Transform>(t); }
    void setRoute(std::vector<Vec3> points, MinimapItem* end);
    void clearRoute();

    // A world point on the map, in units of the map's radius from its centre (1 is the rim): x
    // right, y up, the target's forward up when rotateWithTarget.
    Vec2 toMapUnits(const Vec3& p) const;
    // The route's pieces inside the circle of radius `rim` (1: the map's edge), in the same units
    // (none without a route).
    std::vector<std::pair<Vec2, Vec2>> routeOnMap(float rim = 1.f) const;
    // Where the route first leaves the circle, in those units (none: no route, or it stays in).
    std::optional<Vec2> routeExit() const;
    // Where `item` is drawn, in those units: its place inside the circle; off it, on the rim,
    // where the route leaves it when `item` is the route's end, else straight towards the item.
    Vec2 itemOnMap(const MinimapItem& item, bool* offMap = nullptr) const;
    // Makes an item object under this one. The reference stays valid until destroyItem.
    MinimapItem& createItem(const MinimapItemDesc& desc);
    // Destroys the item at once (not at the end of the frame).
    void destroyItem(MinimapItem* item);
    // Live items in creation order (pointers valid for this frame).
    std::vector<MinimapItem*> items() const;
};

}  // namespace engine

namespace engine {
// Registers Minimap and MinimapItem with the TypeRegistry (called by registerEngineTypes).
void registerMinimapTypes();
}  // namespace engine
