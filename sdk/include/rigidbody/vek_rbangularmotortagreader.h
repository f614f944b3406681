/*
 * Gathers attributes into members with defaults, for createJoint to make the motor from.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rbangularmotor": "axis", "angularvelocity" and "maxtorque".
class VEK_API RBAngularMotorTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBAngularMotorTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Direction m_axis{1, 0, 0, true};
    // At 0 the motor works against relative spin about the axis, as a brake does.
    float m_angularVelocity = 0;
    float m_maximumTorque = maxFloat;
};

} // namespace vek
