#include "game/npc/body_joint.h"

#include "engine/core/transform.h"
#include "engine/data/reflect.h"

namespace game {

void BodyJoint::ApplyRotation() {
    transform().setLocalRotation(engine::math::euler(pitch, yaw, roll));
    dirty_ = false;
}

void BodyJoint::onCreate() { ApplyRotation(); }

void BodyJoint::onLateTick() {
    if (dirty_) ApplyRotation();
}

void BodyJoint::SetPitch(float v) {
    pitch = v;
    dirty_ = true;
}

void BodyJoint::SetYaw(float v) {
    yaw = v;
    dirty_ = true;
}

void BodyJoint::SetRoll(float v) {
    roll = v;
    dirty_ = true;
}

float BodyJoint::Height() const { return transform().localPosition().y; }

void BodyJoint::SetHeight(float v) {
    engine::Vec3 p = transform().localPosition();
    p.y = v;
    transform().setLocalPosition(p);
}

void registerBodyJointTypes() {
    using J = BodyJoint;
    engine::TypeRegistry::instance()
        .add<BodyJoint>("BodyJoint")
        .property("pitch", &J::Pitch, &J::SetPitch)
        .property("yaw", &J::Yaw, &J::SetYaw)
        .property("roll", &J::Roll, &J::SetRoll)
        .state("height", &J::Height, &J::SetHeight);
}

}  // namespace game
