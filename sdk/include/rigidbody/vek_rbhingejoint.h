#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbaxialjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Leaves two bodies only the rotation about a common axis. It holds opposite axes as firmly as parallel
/// ones. Limits and motors about the axis are joints of their own.
class VEK_API RBHingeJoint : public RBAxialJoint {
    VEK_ITEM(RBHingeJoint, RBBreakableJoint, 2035)

public:
    RBHingeJoint();

    /// `point` and `axis` are given in world space.
    RBHingeJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                 bool blockInteractions);
    RBHingeJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                 const Direction& localAxis1, const Direction& localAxis2, bool blockInteractions);

    /// Row 0 acts along the axis, rows 1 and 2 across it.
    const RBPointConstraint* getPointConstraint(unsigned index) const { return &m_pointRows[index]; }

    /// Rows 0 and 1 act about the perpendiculars of the axis.
    const RBAngularConstraint* getAngularConstraint(unsigned index) const { return &m_angularRows[index]; }

    void onInteract(float dt) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;

    RBPointConstraint m_pointRows[3];
    RBAngularConstraint m_angularRows[2];
};

} // namespace vek
