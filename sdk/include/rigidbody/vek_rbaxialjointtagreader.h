/*
 * Adds an axis to what the locking joint reader collects, and builds whichever joint type the
 * template is given.
 */
#pragma once

#include "rigidbody/vek_rblockingjointtagreader.h"

namespace vek {

/// Reads a hinge, sliding or prismatic joint, which also take an "axis".
template <typename Joint>
class RBAxialJointTagReader : public RBLockingJointTagReader {
public:
    using RBLockingJointTagReader::onAttribute;

    void onAttribute(const String& name, int count, const float* values) override {
        if (name == "axis")
            readInWorld(name, count, values, m_axis);
        // Runs for "axis" too, so the base sees every array attribute.
        RBLockingJointTagReader::onAttribute(name, count, values);
    }

private:
    RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const override {
        // Joint must have a constructor that accepts these five arguments.
        return applyThresholds(VEK_NEW Joint(body1, body2, m_point, m_axis, getBlockInteractions()));
    }

    Direction m_axis{1, 0, 0, true};
};

} // namespace vek
