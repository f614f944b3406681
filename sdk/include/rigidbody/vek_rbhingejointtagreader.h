/*
 * Takes all its reading from the axial joint reader template, instantiated here for RBHingeJoint.
 */
#pragma once

#include "rigidbody/vek_rbaxialjointtagreader.h"
#include "rigidbody/vek_rbhingejoint.h"

namespace vek {

/// Reads "rbhingejoint".
class VEK_API RBHingeJointTagReader : public RBAxialJointTagReader<RBHingeJoint> {
    VEK_TAG_READER(RBHingeJointTagReader, RBAxialJointTagReader)
};

} // namespace vek
