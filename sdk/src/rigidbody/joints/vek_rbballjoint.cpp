/*
 * Holds an anchor of one body on an anchor of the other and leaves rotation free. The row axes are
 * set once at insertion, while each onInteract measures the gap anew and hands the rows over with
 * the break threshold. collectOwnRows is how the base class reaches the rows to attach bodies,
 * clear impulses and remove them.
 */
#include "rigidbody/vek_rbballjoint.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBBallJoint::RBBallJoint() {
    // Called from this class and not from a base constructor, because announce relies on overrides
    // that are not yet in effect while a base is being constructed.
    announce();
}

RBBallJoint::RBBallJoint(RigidBody* body1, RigidBody* body2, const Point& point, bool blockInteractions)
    : RBBallJoint(body1, body2, body1->getFrame().transformToLocal(point),
                  body2->getFrame().transformToLocal(point), blockInteractions) {}

RBBallJoint::RBBallJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                         const Point& localPoint2, bool blockInteractions)
    : RBAnchoredJoint(body1, body2, localPoint1, localPoint2, blockInteractions) {
    announce();
}

void RBBallJoint::setBreakThreshold(float impulse) {
    m_breakThreshold = impulse;
    VEK_REPUBLISH(this, "Break threshold", m_breakThreshold);
}

void RBBallJoint::onInsert() {
    // World axes do not turn with the bodies, so setting them once is enough.
    setWorldAxes(m_rows);
    RBJoint::onInsert();
}

void RBBallJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    const Anchors anchors = getAnchors();
    const Point midpoint = anchors.getMidpoint();
    for (RBPointConstraint& row : m_rows) {
        closeGap(row, anchors, midpoint);
        // Each row gets the whole threshold, not a share of it.
        handOverBreakable(row, m_breakThreshold);
    }
}

void RBBallJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_rows);
}

void RBBallJoint::publishParameters(bool first) const {
    publishAnchors(first);
    VEK_WRITE_PARAMETER(this, first, "Break threshold", m_breakThreshold);
}

void RBBallJoint::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    writeAnchors(out);
    out->writeReal(m_breakThreshold);
}

// Reads in the order in which the other overload writes: base data, anchors, threshold. Publishing
// waits until the last value is in.
void RBBallJoint::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    readAnchors(in);
    m_breakThreshold = in->readReal();
    publishParameters(false);
}

} // namespace vek
