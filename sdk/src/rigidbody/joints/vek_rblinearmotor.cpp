/*
 * Drives two bodies relative to each other along an axis fixed in body 1. It only places the row;
 * RBMotor decides whether the motor runs, and sets target and impulse limits.
 */
#include "rigidbody/vek_rblinearmotor.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBLinearMotor::RBLinearMotor() {
    announce(DebugObjectType::Generic);
}

RBLinearMotor::RBLinearMotor(RigidBody* body1, RigidBody* body2, const Direction& axis, float velocity)
    : RBLinearMotor(body1, body2, body1->getFrame().transformToLocal(axis),
                    body2->getFrame().transformToLocal(axis), velocity) {}

RBLinearMotor::RBLinearMotor(RigidBody* body1, RigidBody* body2, const Direction& localAxis1,
                             const Direction& localAxis2, float velocity)
    : RBMotor(body1, body2, localAxis1, localAxis2, velocity) {
    announce(DebugObjectType::Generic);
}

// The row acts halfway between the origins: (0,0,0) and (4,0,0) give (2,0,0). Point and axis
// follow the bodies, so both are set on each call.
RBConstraint& RBLinearMotor::aimRow(float) {
    m_row.setPoint(getFrame1().getOrigin().getMidpointTo(getFrame2().getOrigin()));
    m_row.setAxis(getFrame1().transformToParent(getLocalAxis1()));
    return m_row;
}

void RBLinearMotor::serialize(SerializeOutputAdapter* out) {
    RBMotor::serialize(out);
    out->writeReal(m_velocity);
    out->writeReal(m_strength);
}

// RBMotor reads the axes but not velocity and strength, so publishing waits until these are in
// too.
void RBLinearMotor::serialize(SerializeInputAdapter* in) {
    RBMotor::serialize(in);
    m_velocity = in->readReal();
    m_strength = in->readReal();
    publishParameters(false);
}

} // namespace vek
