/*
 * Instantiates the shared axial joint reader for `RBPrismaticJoint`, with no attribute handling
 * written out here.
 */
#pragma once

#include "rigidbody/vek_rbaxialjointtagreader.h"
#include "rigidbody/vek_rbprismaticjoint.h"

namespace vek {

/// Reads "rbprismaticjoint".
class VEK_API RBPrismaticJointTagReader : public RBAxialJointTagReader<RBPrismaticJoint> {
    VEK_TAG_READER(RBPrismaticJointTagReader, RBAxialJointTagReader)
};

} // namespace vek
