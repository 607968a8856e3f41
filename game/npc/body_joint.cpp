/*
 * Turns three stored angles into the object's local rotation. The angle setters only store a value
 * and mark the joint dirty, and the late tick applies all changes together. Height bypasses this
 * and moves the object at once.
 */
#include "game/npc/body_joint.h"

#include "engine/core/transform.h"
#include "engine/data/reflect.h"

namespace game {

void BodyJoint::ApplyRotation() {
    dirty_ = false;
    // Pose clips set the same angles frame after frame: unless something else turned the
    // joint since, the rotation is already the one these angles give.
    engine::Transform& t = transform();
    const engine::Vec3 angles(pitch, yaw, roll);
    if (applied_ && angles == appliedAngles_ && t.localRotation() == appliedRotation_) return;
    t.setLocalRotation(engine::math::euler(pitch, yaw, roll));
    applied_ = true;
    appliedAngles_ = angles;
    // Read back from the transform so that the exact comparison above matches what it really
    // holds.
    appliedRotation_ = t.localRotation();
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
    // Angles are registered through their setters, so a write by name also marks the joint dirty;
    // a direct field write would not turn it.
    engine::TypeRegistry::instance()
        .add<BodyJoint>("BodyJoint")
        .property("pitch", &J::Pitch, &J::SetPitch)
        .property("yaw", &J::Yaw, &J::SetYaw)
        .property("roll", &J::Roll, &J::SetRoll)
        .state("height", &J::Height, &J::SetHeight);
}

}  // namespace game
