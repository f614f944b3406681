/*
 * Gathers the motor's axis, speed and force limit in members, from which the const `createJoint`
 * can build the joint.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rblinearmotor": "axis", "velocity" and "maxforce".
class VEK_API RBLinearMotorTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBLinearMotorTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Direction m_axis{1, 0, 0, true};
    float m_velocity = 0;
    // The same default as the strength in `RBMotor`; 0 would switch the motor off.
    float m_maximumForce = maxFloat;
};

} // namespace vek
