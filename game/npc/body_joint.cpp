#include "game/npc/body_joint.h"

#include "engine/core/transform.h"
#include "engine/data/reflect.h"

namespace game {

void BodyJoint::ApplyRotation() { transform().setLocalRotation(engine::math::euler(pitch, yaw, roll)); }

void BodyJoint::SetPitch(float v) {
    pitch = v;
    ApplyRotation();
}

void BodyJoint::SetYaw(float v) {
    yaw = v;
    ApplyRotation();
}

void BodyJoint::SetRoll(float v) {
    roll = v;
    ApplyRotation();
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
