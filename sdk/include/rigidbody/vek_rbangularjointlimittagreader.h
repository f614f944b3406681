/*
 * Collects the attributes of one tag in members, from which createJoint builds the limit between
 * the two bodies it is handed.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rbangularjointlimit": "axis1", "axis2", "maxangle" and "breakthreshold".
class VEK_API RBAngularJointLimitTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBAngularJointLimitTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Direction m_axis1{1, 0, 0, true};
    Direction m_axis2{1, 0, 0, true};
    // Two axes are never more than pi apart, so without "maxangle" the cone leaves every direction
    // free.
    float m_maximumAngle = pi;
    float m_breakThreshold = notGiven;
};

} // namespace vek
