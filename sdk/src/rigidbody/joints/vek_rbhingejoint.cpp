/*
 * Lets two bodies turn about a common axis and blocks the other five degrees of freedom. Three
 * point rows hold the anchors together and two angular rows, set up by alignAxes, keep the axes
 * parallel. The triads are completed by the inherited onInsert, so onInteract depends on insertion
 * having come first.
 */
#include "rigidbody/vek_rbhingejoint.h"

#include "rigidbody/joints/vek_jointrows.h"

namespace vek {

RBHingeJoint::RBHingeJoint() {
    announce();
}

RBHingeJoint::RBHingeJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                           bool blockInteractions)
    : RBAxialJoint(body1, body2, point, axis, blockInteractions) {
    announce();
}

RBHingeJoint::RBHingeJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                           const Point& localPoint2, const Direction& localAxis1, const Direction& localAxis2,
                           bool blockInteractions)
    : RBAxialJoint(body1, body2, localPoint1, localPoint2, localAxis1, localAxis2, blockInteractions) {
    announce();
}

void RBHingeJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    const Triad triad = getTriad1();
    const Anchors anchors = getAnchors();
    const Point midpoint = anchors.getMidpoint();
    // These directions turn with body 1, so the row axes are set in every step. Being mutually
    // perpendicular, they cover the whole gap between the anchors.
    const Direction directions[] = {triad.axis, triad.across[0], triad.across[1]};
    for (int i = 0; i < 3; ++i) {
        m_pointRows[i].setAxis(directions[i]);
        closeGap(m_pointRows[i], anchors, midpoint);
        handOverBreakable(m_pointRows[i], getLinearBreakThreshold());
    }
    // The linear threshold applies to the point rows above; alignAxes uses the angular one.
    alignAxes(m_angularRows, triad);
}

void RBHingeJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_pointRows);
    appendRows(rows, m_angularRows);
}

} // namespace vek
