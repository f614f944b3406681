#pragma once

#include "rigidbody/vek_rbanchoredjoint.h"

namespace vek {

/// The common part of the joints that lock both translations and rotations, and can break under either load.
class VEK_API RBLockingJoint : public RBAnchoredJoint {
public:
    /// The impulse along any locked direction at which the joint breaks.
    void setLinearBreakThreshold(float impulse);
    float getLinearBreakThreshold() const { return m_linearBreakThreshold; }

    /// The angular impulse about any locked axis at which the joint breaks.
    void setAngularBreakThreshold(float angularImpulse);
    float getAngularBreakThreshold() const { return m_angularBreakThreshold; }

protected:
    using RBAnchoredJoint::RBAnchoredJoint;

    void publishThresholds(bool first) const;
    void writeAnchorsAndThresholds(SerializeOutputAdapter* out) const;
    void readAnchorsAndThresholds(SerializeInputAdapter* in);

private:
    float m_linearBreakThreshold = maxFloat;
    float m_angularBreakThreshold = maxFloat;
};

} // namespace vek
