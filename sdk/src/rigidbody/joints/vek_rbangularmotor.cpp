#include "rigidbody/vek_rbangularmotor.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBAngularMotor::RBAngularMotor() {
    keepCatchUpSpeed();
    announce(DebugObjectType::Generic);
}

RBAngularMotor::RBAngularMotor(RigidBody* body1, RigidBody* body2, const Direction& axis,
                               float angularVelocity)
    : RBAngularMotor(body1, body2, body1->getFrame().transformToLocal(axis),
                     body2->getFrame().transformToLocal(axis), angularVelocity) {}

RBAngularMotor::RBAngularMotor(RigidBody* body1, RigidBody* body2, const Direction& localAxis1,
                               const Direction& localAxis2, float angularVelocity)
    : RBMotor(body1, body2, localAxis1, localAxis2, angularVelocity) {
    keepCatchUpSpeed();
    announce(DebugObjectType::Generic);
}

void RBAngularMotor::keepCatchUpSpeed() {
    // The lag is summed from the velocities, which would otherwise never show that it has been made up.
    m_row.setKeepingCorrectionSpeed(true);
}

RBConstraint& RBAngularMotor::aimRow(float dt) {
    const Direction axis1 = getFrame1().transformToParent(getLocalAxis1());
    const Direction axis2 = getFrame2().transformToParent(getLocalAxis2());
    m_row.setAxis1(axis1);
    m_row.setAxis2(axis2);

    // The row's error is the angle by which the motor lags. At full strength it could never catch up.
    constexpr float largestLag = 0.1f;
    float lag = 0;
    if (std::abs(m_row.getMagnitude()) < dt * m_strength) {
        const float shortfall = m_row.getRelativeConstraintVelocity() + m_velocity;
        lag = clamp(shortfall * dt + m_row.getConstraintError(), -largestLag, largestLag);
    }
    m_row.setConstraintError(lag);
    return m_row;
}

void RBAngularMotor::serialize(SerializeOutputAdapter* out) {
    RBMotor::serialize(out);
    out->writeReal(m_strength);
    out->writeReal(m_velocity);
}

void RBAngularMotor::serialize(SerializeInputAdapter* in) {
    RBMotor::serialize(in);
    m_strength = in->readReal();
    m_velocity = in->readReal();
    publishParameters(false);
}

} // namespace vek
