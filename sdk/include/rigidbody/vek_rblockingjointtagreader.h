#pragma once

#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

class RBLockingJoint;

/// The common part of the readers of fixed, hinge, sliding and prismatic joints: "point", and
/// "breakthreshold", over which "linearbreakthreshold" and "angularbreakthreshold" take precedence.
class VEK_API RBLockingJointTagReader : public RBJointTagReader {
    VEK_ABSTRACT_TAG_READER(RBLockingJointTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

protected:
    /// Returns `joint`.
    RBJoint* applyThresholds(RBLockingJoint* joint) const;

    Point m_point;

private:
    float m_breakThreshold = notGiven;
    float m_linearBreakThreshold = notGiven;
    float m_angularBreakThreshold = notGiven;
};

} // namespace vek
