#pragma once
// An oriented box collider: `size` is the full extent along the object's local axes, scaled
// by the object's scale.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s) { size_ = s; shapeChanged(); }

private:
    Vec3 size_{1.f};
};

}  // namespace engine
