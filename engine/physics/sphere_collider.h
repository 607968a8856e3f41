#pragma once
// A sphere collider. The radius is scaled by the largest axis of the object's scale.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }

private:
    float radius_ = 0.5f;
};

}  // namespace engine
