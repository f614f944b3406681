/*
 * Keeps the angle between an axis of each body from exceeding a maximum, by means of a single
 * constraint row. Each step, onInteract first checks whether the row reached the break threshold,
 * then measures the angle and, near the limit, aims the row and hands it over. The axes are stored
 * in the frames of their bodies and turned to world space for each step.
 */
#include "rigidbody/vek_rbangularjointlimit.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBAngularJointLimit::RBAngularJointLimit() {
    announce();
}

// Takes the axes in world space. The base comes first, because the frames that localize them are
// those of its bodies.
RBAngularJointLimit::RBAngularJointLimit(RigidBody* body1, const Direction& axis1, RigidBody* body2,
                                         const Direction& axis2, float maximumAngle)
    : RBJointLimit(body1, body2, false),
      m_localAxis1(getFrame1().transformToLocal(axis1)),
      m_localAxis2(getFrame2().transformToLocal(axis2)),
      m_maximumAngle(maximumAngle) {
    announce();
}

void RBAngularJointLimit::setMaximumAngle(float angle) {
    m_maximumAngle = angle;
    VEK_REPUBLISH(this, "Angle", m_maximumAngle);
}

void RBAngularJointLimit::setLocalAxis1(const Direction& axis) {
    m_localAxis1 = axis;
    VEK_REPUBLISH(this, "Axis 1", m_localAxis1);
}

void RBAngularJointLimit::setLocalAxis2(const Direction& axis) {
    m_localAxis2 = axis;
    VEK_REPUBLISH(this, "Axis 2", m_localAxis2);
}

void RBAngularJointLimit::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    // The row is handed over with the threshold as its upper bound, so equality means that it was
    // held at that bound.
    if (m_row.getMagnitude() == m_breakThreshold)
        setBroken(true);

    const Direction axis1 = getFrame1().transformToParent(m_localAxis1);
    const Direction axis2 = getFrame2().transformToParent(m_localAxis2);
    const float angle = axis1.getAngleTo(axis2);
    if (!employIfNear(angle, m_maximumAngle))
        return;

    // Turning body 2 about this axis brings its axis back to that of body 1: for x and y it is -z,
    // which turns y to x.
    const Direction wayBack(axis2.cross(axis1));
    if (wayBack.isZero()) {
        // Opposite axes show no way back, so the row goes on as it was last used.
        handOver(m_row);
        return;
    }
    setAxes(m_row, wayBack);
    // What is left of the angle, negative beyond the limit: with a maximum of 1, an angle of 1.2
    // gives -0.2.
    m_row.setConstraintError(m_maximumAngle - angle);
    handOver(m_row, 0, m_breakThreshold);
}

void RBAngularJointLimit::publishParameters(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Axis 1", m_localAxis1);
    VEK_WRITE_PARAMETER(this, first, "Axis 2", m_localAxis2);
    VEK_WRITE_PARAMETER(this, first, "Angle", m_maximumAngle);
    publishBreakThreshold(first);
}

void RBAngularJointLimit::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    out->writeVector(m_localAxis1);
    out->writeVector(m_localAxis2);
    out->writeReal(m_maximumAngle);
    out->writeReal(m_breakThreshold);
    out->writeBool(m_employed);
    out->writeReferenceInline(&m_row);
}

// Must match the order of writing. The members are set directly, so they are published together at
// the end.
void RBAngularJointLimit::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    m_localAxis1.set(in->readVector());
    m_localAxis2.set(in->readVector());
    m_maximumAngle = in->readReal();
    m_breakThreshold = in->readReal();
    m_employed = in->readBool();
    in->readReferenceInline(&m_row);
    publishParameters(false);
}

} // namespace vek
