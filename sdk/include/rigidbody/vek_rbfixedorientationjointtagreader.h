/*
 * Holds the threshold from the reading of its attribute until the joint is created.
 */
#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// Reads "rbfixedorientationjoint": "breakthreshold".
class VEK_API RBFixedOrientationJointTagReader : public RBJointTagReader {
    VEK_TAG_READER(RBFixedOrientationJointTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;

    // Starts at -1, as any negative threshold leaves the joint's own default, maxFloat.
    float m_breakThreshold = notGiven;
};

} // namespace vek
