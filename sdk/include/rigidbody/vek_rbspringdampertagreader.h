/*
 * Holds the points and lengths that attributes deliver until `createJoint`, given the two bodies,
 * makes the joint.
 */
#pragma once

#include "rigidbody/vek_rbspringtagreader.h"

namespace vek {

/// Reads "rbspringdamper": "point1", "point2", "restlength" and "breaklength".
class VEK_API RBSpringDamperTagReader : public RBSpringTagReader {
    VEK_TAG_READER(RBSpringDamperTagReader, RBSpringTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Point m_point1;
    Point m_point2;
    float m_restLength = 0;
    // Keeps this default when the attribute is absent, so no finite spring length exceeds the
    // limit.
    float m_breakLength = maxFloat;
};

} // namespace vek
