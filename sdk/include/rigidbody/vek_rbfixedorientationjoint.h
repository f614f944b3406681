#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbbreakablejoint.h"

namespace vek {

/// Holds the relative orientation of two bodies as it was when the joint was made, and leaves all translation
/// free.
class VEK_API RBFixedOrientationJoint : public RBBreakableJoint {
    VEK_ITEM(RBFixedOrientationJoint, RBBreakableJoint, 2041)

public:
    RBFixedOrientationJoint();

    RBFixedOrientationJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions);

    /// The angular impulse about any world axis at which the joint breaks.
    void setBreakThreshold(float angularImpulse);
    float getBreakThreshold() const { return m_breakThreshold; }

    /// Where the joint holds body 1, in the frame of body 2. Only the rotation counts.
    void setRelativeFrame(const Frame& frame);
    const Frame& getRelativeFrame() const { return m_relativeFrame; }

    /// The row about world axis 0, 1 or 2.
    const RBAngularConstraint* getConstraint(unsigned index) const { return &m_rows[index]; }

    void onInsert() override;
    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

    RBAngularConstraint m_rows[3];
    float m_breakThreshold = maxFloat;
    Frame m_relativeFrame;
};

} // namespace vek
