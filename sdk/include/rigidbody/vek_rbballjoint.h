#pragma once

#include "rigidbody/vek_rbanchoredjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Holds a point of body 1 on a point of body 2 and leaves all rotation free.
class VEK_API RBBallJoint : public RBAnchoredJoint {
    VEK_ITEM(RBBallJoint, RBBreakableJoint, 2024)

public:
    RBBallJoint();

    /// Joins the bodies at `point`, given in world space.
    RBBallJoint(RigidBody* body1, RigidBody* body2, const Point& point, bool blockInteractions);
    RBBallJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                bool blockInteractions);

    /// The impulse along any world axis at which the joint breaks.
    void setBreakThreshold(float impulse);
    float getBreakThreshold() const { return m_breakThreshold; }

    /// The row along world axis 0, 1 or 2.
    const RBPointConstraint* getConstraint(unsigned index) const { return &m_rows[index]; }

    void onInsert() override;
    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

    RBPointConstraint m_rows[3];
    float m_breakThreshold = maxFloat;
};

} // namespace vek
