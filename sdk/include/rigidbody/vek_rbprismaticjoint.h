#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbaxialjoint.h"
#include "rigidbody/vek_rblinearconstraint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Leaves two bodies only the translation along a common axis, like a drawer. Their relative orientation
/// stays as it was when the joint was made.
///
/// Loads across the axis act on the bodies' origins, without a lever arm.
class VEK_API RBPrismaticJoint : public RBAxialJoint {
    VEK_ITEM(RBPrismaticJoint, RBBreakableJoint, 2042)

public:
    RBPrismaticJoint();

    /// `point` and `axis` are given in world space.
    RBPrismaticJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                     bool blockInteractions);
    RBPrismaticJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                     const Direction& localAxis1, const Direction& localAxis2, bool blockInteractions);

    /// Rows 0 to 3. They name the two bodies, but are never solved.
    const RBPointConstraint* getPointConstraint(unsigned index) const { return &m_pointRows[index]; }

    /// The row about world axis 0, 1 or 2.
    const RBAngularConstraint* getAngularConstraint(unsigned index) const { return &m_angularRows[index]; }

    void onInsert() override;
    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void announcePrismatic();

    RBPointConstraint m_pointRows[4];
    RBAngularConstraint m_angularRows[3];
    RBLinearConstraint m_linearRows[2];
    Frame m_relativeFrame;
};

} // namespace vek
