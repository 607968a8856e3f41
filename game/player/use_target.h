#pragma once
// What the player's use ray (FPSPlayer, the use input) acts on. Friendly NPCs are used; the
// ground sends the followers there. The NPCs sit above the player and implement these.
#include "engine/core/math.h"

namespace game {

// Something to use: the first one on the hit object or above it answers.
class UseTarget {
public:
    // True when the use is spent: the use input must be let go before the next one.
    virtual bool Use() = 0;

protected:
    ~UseTarget() = default;
};

// The scene's orders to the friendly followers, on the object named kObjectName.
class FollowerOrders {
public:
    static constexpr const char* kObjectName = "NPC Manager";
    virtual void MoveFollowersTo(const engine::Vec3& position) = 0;

protected:
    ~FollowerOrders() = default;
};

}  // namespace game
