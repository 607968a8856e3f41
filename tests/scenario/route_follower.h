#pragma once
// Steering a player along a walking path with the movement stick alone, as a thumb would: the
// stick points at a spot a little way ahead on the path, in the player's own frame (x right,
// y forward), so that a player pushed off the line (a kerb, a corner) comes back to it.
#include <cmath>
#include <vector>

#include "engine/core/math.h"

namespace scenario {

class RouteFollower {
public:
    explicit RouteFollower(std::vector<engine::Vec3> path) : path_(std::move(path)) {}

    // The stick for a player whose feet are at `feet`, facing `yawDegrees`; false once the
    // feet are within `arrive` metres (along the ground) of the path's end.
    bool steer(const engine::Vec3& feet, float yawDegrees, engine::Vec2& stick, float arrive = 0.5f) {
        if (path_.size() < 2) return false;
        if (flat(path_.back() - feet) < arrive) return false;
        // The nearest point on the next few segments: the player's place on the path.
        float best = 1e30f, bestU = 0;
        size_t bestSeg = seg_;
        for (size_t s = seg_; s + 1 < path_.size() && s < seg_ + 4; ++s) {
            const engine::Vec3 a = path_[s], b = path_[s + 1];
            const float len2 = glm::dot(b - a, b - a);
            const float u = len2 > 0 ? engine::math::clamp01(glm::dot(feet - a, b - a) / len2) : 0;
            const float d = glm::length(a + (b - a) * u - feet);
            if (d < best) best = d, bestU = u, bestSeg = s;
        }
        seg_ = bestSeg;
        const engine::Vec3 aim = ahead(seg_, bestU, kLookAhead);
        engine::Vec3 to = aim - feet;
        to.y = 0;
        if (glm::length(to) < 1e-4f) return false;
        to = glm::normalize(to);
        const float yaw = yawDegrees * engine::math::kPi / 180;
        const engine::Vec3 forward{std::sin(yaw), 0, std::cos(yaw)}, right{std::cos(yaw), 0, -std::sin(yaw)};
        stick = {glm::dot(to, right), glm::dot(to, forward)};
        return true;
    }

private:
    static constexpr float kLookAhead = 1.5f;  // metres
    static float flat(engine::Vec3 v) {
        v.y = 0;
        return glm::length(v);
    }
    // The point `distance` metres further along the path from segment `s` at fraction `u`.
    engine::Vec3 ahead(size_t s, float u, float distance) const {
        engine::Vec3 p = path_[s] + (path_[s + 1] - path_[s]) * u;
        for (; s + 1 < path_.size(); ++s, u = 0) {
            const engine::Vec3 end = path_[s + 1];
            const float left = glm::length(end - p);
            if (left >= distance) return p + (end - p) * (distance / left);
            distance -= left;
            p = end;
        }
        return path_.back();
    }

    std::vector<engine::Vec3> path_;
    size_t seg_ = 0;
};

}  // namespace scenario
