/*
 * Instantiates the shared axial joint reader for `RBSlidingJoint`, so changes to that template
 * reach this reader too.
 */
#pragma once

#include "rigidbody/vek_rbaxialjointtagreader.h"
#include "rigidbody/vek_rbslidingjoint.h"

namespace vek {

/// Reads "rbslidingjoint".
class VEK_API RBSlidingJointTagReader : public RBAxialJointTagReader<RBSlidingJoint> {
    VEK_TAG_READER(RBSlidingJointTagReader, RBAxialJointTagReader)
};

} // namespace vek
