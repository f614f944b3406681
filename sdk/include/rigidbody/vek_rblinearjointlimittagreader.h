/*
 * Gathers the limit's attributes in members, from which the const `createJoint` can build the
 * joint between two given bodies.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rblinearjointlimit": "point1", "point2", "maxdistance" and "breakthreshold".
class VEK_API RBLinearJointLimitTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBLinearJointLimitTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    Point m_point1;
    Point m_point2;
    // Starts at the largest float, whereas a default-made `RBLinearJointLimit` starts at 0, its
    // tightest distance.
    float m_maximumDistance = maxFloat;
    float m_breakThreshold = notGiven;
};

} // namespace vek
