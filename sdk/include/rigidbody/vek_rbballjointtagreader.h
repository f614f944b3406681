/*
 * Keeps the anchor point and break threshold as they are read, until createJoint joins the two
 * bodies with them.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rbballjoint": "point" and "breakthreshold".
class VEK_API RBBallJointTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBBallJointTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Point m_point;
    // Keeps the marker notGiven when the tag has no "breakthreshold".
    float m_breakThreshold = notGiven;
};

} // namespace vek
