/*
 * Adds only the creation of the joint, from two bodies, to what the locking joint reader does.
 */
#pragma once

#include "rigidbody/vek_rblockingjointtagreader.h"

namespace vek {

/// Reads "rbfixedjoint".
class VEK_API RBFixedJointTagReader : public RBLockingJointTagReader {
    VEK_TAG_READER(RBFixedJointTagReader, RBLockingJointTagReader)

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override;
};

} // namespace vek
