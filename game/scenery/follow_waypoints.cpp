/*
 * Drives an object round its waypoints with a routine that takes one step per frame. onStart
 * places the object and starts FollowCo, which asks NextTarget for the waypoint to approach, then
 * moves and turns the object. They share pathIndex: onStart chooses it and afterwards NextTarget
 * moves it on.
 */
#include "game/scenery/follow_waypoints.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/scenery/waypoint_group.h"

namespace game {

using engine::Vec3;

int FollowWaypoints::Count() const {
    WaypointGroup* group = waypointGroup.get();
    return group ? int(group->wayPoints.size()) : 0;
}

// Null stands for a missing group as well as an entry that At cannot give, so callers test the
// result before using it.
engine::Transform* FollowWaypoints::Waypoint(int index) const {
    WaypointGroup* group = waypointGroup.get();
    return group ? group->At(index) : nullptr;
}

void FollowWaypoints::onStart() {
    const int count = Count();
    // Returning here also keeps the empty range 0 to 0 from the random draw. The routine is not
    // started, so waypoints added later have no effect.
    if (count == 0) {
        engine::Log::warning("FollowWaypoints on '" + engine::World::pathOf(gameObject()) +
                             "': no waypoints to follow; it stands still");
        return;
    }
    // A random start, on that waypoint, facing the next.
    pathIndex = engine::Random::range(0, count);
    if (engine::Transform* start = Waypoint(pathIndex)) transform().setPosition(start->position());
    // Comes after the move so that the facing is taken from the new position. The index wraps:
    // with 4 waypoints, a start at 3 faces 0.
    if (engine::Transform* next = Waypoint(pathIndex + 1 < count ? pathIndex + 1 : 0)) transform().lookAt(next->position());
    startRoutine(FollowCo());
}

engine::Transform* FollowWaypoints::NextTarget() {
    const int count = Count();
    const Vec3 here = transform().position();
    // Each waypoint is looked at once at most: with none out of reach the loop would never end.
    int index = pathIndex;
    // Starts at the current waypoint and wraps: with 4 waypoints and pathIndex 2 it tries 2, 3, 0,
    // 1. Null entries are passed over.
    for (int tried = 0; tried < count; ++tried) {
        engine::Transform* wp = Waypoint(index);
        if (wp && engine::math::distance(here, wp->position()) > distanceThreshold) {
            pathIndex = index;
            return wp;
        }
        index = index + 1 < count ? index + 1 : 0;
    }
    return nullptr;
}

engine::Routine FollowWaypoints::FollowCo() {
    for (;;) {
        // a. The waypoint ahead, moving on past those already reached.
        if (engine::Transform* target = NextTarget()) {
            // Scales both limits by frame time: at the default speeds a frame of 0.02 s moves at
            // most 0.02 units and turns at most 0.01 radians.
            const float dt = world().clock().deltaTime;
            const Vec3 goal = target->position();
            // b. Straight towards it, without overshooting.
            const Vec3 at = engine::math::moveTowards(transform().position(), goal, speed * dt);
            transform().setPosition(at);
            // c.-d. The facing follows the direction of travel at a limited rate.
            const Vec3 facing = engine::math::rotateTowards(transform().forward(), goal - at, rotationSpeed * dt);
            transform().setRotation(engine::math::lookRotation(facing, engine::math::kUp));
        } else if (!warnedStill_) {
            // The flag is never cleared, so the warning comes once per component. The routine
            // keeps running and sets off again if a waypoint comes to lie out of reach.
            warnedStill_ = true;
            engine::Log::warning("FollowWaypoints on '" + engine::World::pathOf(gameObject()) +
                                 "': no waypoint farther than distanceThreshold; it stands still");
        }
        // e.
        co_await engine::endOfFrame();
    }
}

void registerFollowWaypointsTypes() {
    using F = FollowWaypoints;
    // pathIndex is private, so this function has to stay a friend of the class.
    engine::TypeRegistry::instance()
        .add<FollowWaypoints>("FollowWaypoints")
        .field("waypointGroup", &F::waypointGroup)
        .field("speed", &F::speed)
        .field("rotationSpeed", &F::rotationSpeed)
        .field("distanceThreshold", &F::distanceThreshold)
        .state("pathIndex", &F::pathIndex);
}

}  // namespace game
