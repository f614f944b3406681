#pragma once

#include "rigidbody/vek_rbspringtagreader.h"

namespace vek {

/// Reads "rbangularspringdamper": "axis1" and "axis2", which are not normalized and default to zero, and
/// "breakangle".
class VEK_API RBAngularSpringDamperTagReader : public RBSpringTagReader {
    VEK_TAG_READER(RBAngularSpringDamperTagReader, RBSpringTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Vector m_axis1;
    Vector m_axis2;
    float m_breakAngle = maxFloat;
};

} // namespace vek
