/*
 * Lets two bodies slide along a common axis and turn about it. Four point rows, two for each body,
 * cancel sideways offsets, and two angular rows keep the axes parallel. No row points along the
 * axis, which is what leaves the sliding free.
 */
#include "rigidbody/vek_rbslidingjoint.h"

#include "rigidbody/joints/vek_jointrows.h"

namespace vek {

RBSlidingJoint::RBSlidingJoint() {
    announce();
}

RBSlidingJoint::RBSlidingJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                               bool blockInteractions)
    : RBAxialJoint(body1, body2, point, axis, blockInteractions) {
    announce();
}

RBSlidingJoint::RBSlidingJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                               const Point& localPoint2, const Direction& localAxis1,
                               const Direction& localAxis2, bool blockInteractions)
    : RBAxialJoint(body1, body2, localPoint1, localPoint2, localAxis1, localAxis2, blockInteractions) {
    announce();
}

void RBSlidingJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    const Anchors anchors = getAnchors();

    // Each body's rows act where its axis passes nearest to its origin.
    const auto holdOnLine = [&](RBPointConstraint* rows, const Triad& triad, const Point& anchor,
                                const Frame& frame) {
        // Removes the part of the anchor offset that runs along the axis, which leaves the foot of
        // the perpendicular from the origin. With the axis along x, origin (0,0,0) and anchor
        // (3,1,0), the point is (0,1,0).
        const Point nearest = anchor - triad.axis.getProjection(anchor - frame.getOrigin());
        for (int i = 0; i < 2; ++i) {
            rows[i].setAxis(triad.across[i]);
            closeGap(rows[i], anchors, nearest);
            handOverBreakable(rows[i], getLinearBreakThreshold());
        }
    };
    const Triad triad1 = getTriad1();
    // Rows 0 and 1 use body 1's perpendiculars, rows 2 and 3 body 2's.
    holdOnLine(&m_pointRows[0], triad1, anchors.point1, getFrame1());
    holdOnLine(&m_pointRows[2], getTriad2(), anchors.point2, getFrame2());
    alignAxes(m_angularRows, triad1);
}

void RBSlidingJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_pointRows);
    appendRows(rows, m_angularRows);
}

} // namespace vek
