#pragma once
// A capsule collider: a cylinder with hemispherical caps. `height` is the full height
// including both caps (at least 2 × radius is used), along the local axis `direction`
// (0 = x, 1 = y, 2 = z).
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; shapeChanged(); }
    int direction() const { return direction_; }
    void setDirection(int axis) { direction_ = axis < 0 ? 0 : (axis > 2 ? 2 : axis); shapeChanged(); }

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace engine
