#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbaxialjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Leaves two bodies the translation along a common axis and the rotation about it, like a ring on a rod.
class VEK_API RBSlidingJoint : public RBAxialJoint {
    VEK_ITEM(RBSlidingJoint, RBBreakableJoint, 2036)

public:
    RBSlidingJoint();

    /// `point` and `axis` are given in world space.
    RBSlidingJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                   bool blockInteractions);
    RBSlidingJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                   const Direction& localAxis1, const Direction& localAxis2, bool blockInteractions);

    /// Rows 0 and 1 act across the axis at body 1, rows 2 and 3 at body 2.
    const RBPointConstraint* getPointConstraint(unsigned index) const { return &m_pointRows[index]; }

    /// Rows 0 and 1 act about the perpendiculars of the axis.
    const RBAngularConstraint* getAngularConstraint(unsigned index) const { return &m_angularRows[index]; }

    void onInteract(float dt) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;

    RBPointConstraint m_pointRows[4];
    RBAngularConstraint m_angularRows[2];
};

} // namespace vek
