/*
 * Acts as a damped spring that draws an axis of one body towards an axis of the other, and breaks
 * when the angle between them grows too large. Each step, act measures the angle and the speed at
 * which it grows. Depending on the mode it then applies opposite torques to the bodies at once, or
 * hands over constraint rows along the same axis.
 */
#include "rigidbody/vek_rbangularspringdamper.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBAngularSpringDamper::RBAngularSpringDamper() {
    announce();
}

RBAngularSpringDamper::RBAngularSpringDamper(RigidBody* body1, const Vector& axis1, RigidBody* body2,
                                             const Vector& axis2, float k, float d)
    : RBSpring(body1, body2, false),
      m_localAxis1(getFrame1().transformToLocal(axis1)),
      m_localAxis2(getFrame2().transformToLocal(axis2)) {
    m_k = k;
    m_d = d;
    announce();
}

void RBAngularSpringDamper::setLocalAxis1(const Vector& axis) {
    m_localAxis1 = axis;
    VEK_REPUBLISH(this, "Axis 1", m_localAxis1);
}

void RBAngularSpringDamper::setLocalAxis2(const Vector& axis) {
    m_localAxis2 = axis;
    VEK_REPUBLISH(this, "Axis 2", m_localAxis2);
}

void RBAngularSpringDamper::setBreakAngle(float angle) {
    m_breakAngle = angle;
    VEK_REPUBLISH(this, "Break angle", m_breakAngle);
}

void RBAngularSpringDamper::act(float dt) {
    const Vector axis1 = getFrame1().transformToParent(m_localAxis1);
    const Vector axis2 = getFrame2().transformToParent(m_localAxis2);
    // The dot product is the cosine only for axes of unit length. Rounding can carry it slightly
    // past 1, hence the clamped form.
    const float angle = clampedAcos(axis1.dot(axis2));
    if (angle > m_breakAngle) {
        setBroken(true);
        return;
    }
    // Turning about this axis takes axis 1 towards axis 2. Parallel or opposite axes define none,
    // and a step without length would divide by zero below, but the break test above still counts
    // for both.
    const Direction bendAxis(axis1.cross(axis2));
    if (bendAxis.isZero() || dt <= 0)
        return;

    RigidBody* body1 = getRigidBody1();
    RigidBody* body2 = getRigidBody2();
    // Positive while the angle grows.
    const float partingSpeed = bendAxis.dot(body2->getAngularVelocity() - body1->getAngularVelocity());

    if (m_mode == SimulationMode::Fast) {
        // For axes x and y the bend axis is z: a positive load turns body 1 from x towards y, and
        // body 2 the other way.
        const Vector torque = bendAxis * getLoad(angle, partingSpeed);
        body1->applyTorque(torque, false);
        body2->applyTorque(-torque, false);
    } else if (m_mode == SimulationMode::Stable) {
        // The third argument is half the speed that would close the angle within one step: 0.2 at
        // a dt of 0.02 gives 5.
        handOverRows(angle, partingSpeed, 0.5f * angle / dt, dt,
                     [&](RBAngularConstraint& row) { setAxes(row, bendAxis); });
    }
}

void RBAngularSpringDamper::publishParameters(bool first) const {
    publishConstants(first);
    VEK_WRITE_PARAMETER(this, first, "Axis 1", m_localAxis1);
    VEK_WRITE_PARAMETER(this, first, "Axis 2", m_localAxis2);
    VEK_WRITE_PARAMETER(this, first, "Break angle", m_breakAngle);
    publishMode(first);
}

void RBAngularSpringDamper::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    out->writeVector(m_localAxis1);
    out->writeVector(m_localAxis2);
    out->writeReal(m_k);
    out->writeReal(m_d);
    out->writeReal(m_breakAngle);
    out->writeUInt8(static_cast<std::uint8_t>(m_mode));
}

// Reads in the order of writing, with the mode as a single byte, and publishes once everything is
// set.
void RBAngularSpringDamper::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    m_localAxis1 = in->readVector();
    m_localAxis2 = in->readVector();
    m_k = in->readReal();
    m_d = in->readReal();
    m_breakAngle = in->readReal();
    m_mode = SimulationMode{in->readUInt8()};
    publishParameters(false);
}

} // namespace vek
