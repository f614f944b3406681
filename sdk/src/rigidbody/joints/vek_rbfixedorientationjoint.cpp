/*
 * Keeps the relative orientation of two bodies and leaves their relative position free. The
 * constructor takes the current pose of body 1, seen from body 2, as the one to hold. Each
 * onInteract compares the present frames with it and gives one error component to each of three
 * angular rows, which share a single threshold value.
 */
#include "rigidbody/vek_rbfixedorientationjoint.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBFixedOrientationJoint::RBFixedOrientationJoint() {
    announce();
}

RBFixedOrientationJoint::RBFixedOrientationJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions)
    : RBBreakableJoint(body1, body2, blockInteractions),
      m_relativeFrame(getFrame2().transformToLocal(getFrame1())) {
    announce();
}

// Only stores and publishes the value; the rows receive it when onInteract next hands them over.
void RBFixedOrientationJoint::setBreakThreshold(float angularImpulse) {
    m_breakThreshold = angularImpulse;
    VEK_REPUBLISH(this, "Break threshold", m_breakThreshold);
}

void RBFixedOrientationJoint::setRelativeFrame(const Frame& frame) {
    m_relativeFrame = frame;
    VEK_REPUBLISH(this, "Relative frame", m_relativeFrame);
}

void RBFixedOrientationJoint::onInsert() {
    // Component i of the orientation error goes to row i, so the rows must keep these world axes
    // for as long as the joint is inserted.
    setWorldAxes(m_rows);
    RBJoint::onInsert();
}

void RBFixedOrientationJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    // Measured from the frames in each step and not summed up from velocities, so errors left by
    // earlier steps are seen and corrected.
    const Vector orientationError = getOrientationError(getFrame1(), getFrame2(), m_relativeFrame);
    for (int i = 0; i < 3; ++i) {
        m_rows[i].setConstraintError(orientationError[i]);
        handOverBreakable(m_rows[i], m_breakThreshold);
    }
}

void RBFixedOrientationJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_rows);
}

void RBFixedOrientationJoint::publishParameters(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Break threshold", m_breakThreshold);
    VEK_WRITE_PARAMETER(this, first, "Relative frame", m_relativeFrame);
}

void RBFixedOrientationJoint::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    out->writeFrame(m_relativeFrame);
    out->writeReal(m_breakThreshold);
}

void RBFixedOrientationJoint::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    m_relativeFrame = in->readFrame();
    m_breakThreshold = in->readReal();
    publishParameters(false);
}

} // namespace vek
