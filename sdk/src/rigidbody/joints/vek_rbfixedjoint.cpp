/*
 * Locks two bodies together in position and orientation. Three point rows close the gap between
 * the anchors, and three angular rows remove the deviation from m_relativeFrame, which is the pose
 * of body 1 as seen from body 2. The axes of all six rows are world axes set at insertion;
 * onInteract then updates errors and hands the rows over with separate linear and angular
 * thresholds.
 */
#include "rigidbody/vek_rbfixedjoint.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBFixedJoint::RBFixedJoint() {
    announce();
}

RBFixedJoint::RBFixedJoint(RigidBody* body1, RigidBody* body2, const Point& point, bool blockInteractions)
    : RBFixedJoint(body1, body2, body1->getFrame().transformToLocal(point),
                   body2->getFrame().transformToLocal(point), blockInteractions) {}

// The relative pose at construction becomes the one to keep. If body 1 is turned by 30 degrees and
// body 2 by 10 about the same axis, the joint holds a difference of 20. The world point overload
// delegates here, so announce runs once.
RBFixedJoint::RBFixedJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                           const Point& localPoint2, bool blockInteractions)
    : RBLockingJoint(body1, body2, localPoint1, localPoint2, blockInteractions),
      m_relativeFrame(getFrame2().transformToLocal(getFrame1())) {
    announce();
}

void RBFixedJoint::setRelativeFrame(const Frame& frame) {
    m_relativeFrame = frame;
    VEK_REPUBLISH(this, "Relative frame", m_relativeFrame);
}

void RBFixedJoint::onInsert() {
    setWorldAxes(m_pointRows);
    setWorldAxes(m_angularRows);
    RBJoint::onInsert();
}

void RBFixedJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    const Anchors anchors = getAnchors();
    const Point midpoint = anchors.getMidpoint();
    const Vector orientationError = getOrientationError(getFrame1(), getFrame2(), m_relativeFrame);
    for (int i = 0; i < 3; ++i) {
        closeGap(m_pointRows[i], anchors, midpoint);
        handOverBreakable(m_pointRows[i], getLinearBreakThreshold());
        // The angular rows lie along the world axes, so component i of the error belongs to row i.
        m_angularRows[i].setConstraintError(orientationError[i]);
        handOverBreakable(m_angularRows[i], getAngularBreakThreshold());
    }
}

void RBFixedJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    for (int i = 0; i < 3; ++i) {
        rows.append(&m_angularRows[i]);
        rows.append(&m_pointRows[i]);
    }
}

void RBFixedJoint::publishParameters(bool first) const {
    publishAnchors(first);
    publishThresholds(first);
    VEK_WRITE_PARAMETER(this, first, "Relative frame", m_relativeFrame);
}

void RBFixedJoint::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    out->writeFrame(m_relativeFrame);
    writeAnchorsAndThresholds(out);
}

// The relative frame comes before the anchors and thresholds here. The order must stay equal to
// that of the writing overload.
void RBFixedJoint::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    m_relativeFrame = in->readFrame();
    readAnchorsAndThresholds(in);
    publishParameters(false);
}

} // namespace vek
