#pragma once
// BodyJoint: one joint of a character built from primitives (hips, torso, head, a limb). Its
// angles set the object's local rotation and its height the object's local y, so pose clips
// (LegacyAnimation curves on "BodyJoint" fields) move the limbs. Authored angles are the rest pose.
// Angles changed during a frame turn the joint once, after the animation (at the late tick).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class BodyJoint : public engine::Component {
public:
    float pitch = 0;  // degrees about the local x axis (positive swings a hanging limb back)
    float yaw = 0;    // degrees about y
    float roll = 0;   // degrees about z

    float Pitch() const { return pitch; }
    float Yaw() const { return yaw; }
    float Roll() const { return roll; }
    float Height() const;  // the local y position, metres
    void SetPitch(float v);
    void SetYaw(float v);
    void SetRoll(float v);
    void SetHeight(float v);

protected:
    void onCreate() override;
    void onLateTick() override;

private:
    void ApplyRotation();
    bool dirty_ = false;
    // The angles last turned into the local rotation, and that rotation.
    bool applied_ = false;
    engine::Vec3 appliedAngles_{0.f};
    engine::Quat appliedRotation_{1.f, 0.f, 0.f, 0.f};
};

void registerBodyJointTypes();

}  // namespace game
