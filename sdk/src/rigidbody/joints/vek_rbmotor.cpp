/*
 * Runs a motor through one row that a derived class aims. Each onInteract checks whether the motor
 * is on, calls aimRow, then sets the target velocity and hands the row over. m_rowInUse carries
 * that decision to collectConstraints, so an idle motor reports no rows.
 */
#include "rigidbody/vek_rbmotor.h"

#include "rigidbody/vek_rbconstraint.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

void RBMotor::setLocalAxis1(const Direction& axis) {
    m_localAxis1 = axis;
    VEK_REPUBLISH(this, "Axis 1", m_localAxis1);
}

void RBMotor::setLocalAxis2(const Direction& axis) {
    m_localAxis2 = axis;
    VEK_REPUBLISH(this, "Axis 2", m_localAxis2);
}

void RBMotor::setVelocity(float velocity) {
    m_velocity = velocity;
    VEK_REPUBLISH(this, "Velocity", m_velocity);
}

void RBMotor::setStrength(float strength) {
    m_strength = strength;
    VEK_REPUBLISH(this, getStrengthLabel(), m_strength);
}

void RBMotor::collectConstraints(Array<RBConstraint*>* rows) {
    if (m_rowInUse)
        RBJoint::collectConstraints(rows);
}

void RBMotor::onInsert() {
    // Nothing has aimed the row since insertion, so it stays hidden until the first onInteract.
    m_rowInUse = false;
    RBJoint::onInsert();
}

void RBMotor::onInteract(float dt) {
    m_rowInUse = m_strength > 0 && hasBodies();
    if (!m_rowInUse)
        return;
    RBConstraint& row = aimRow(dt);
    row.setTarget(m_velocity);
    // Strength is a rate, and the row's limits are per step: 600 with dt = 1/60 allows -10 to 10.
    // The range is symmetric, so the motor can brake as well as drive.
    handOver(row, -dt * m_strength, dt * m_strength);
}

void RBMotor::publishParameters(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Velocity", m_velocity);
    VEK_WRITE_PARAMETER(this, first, getStrengthLabel(), m_strength);
    VEK_WRITE_PARAMETER(this, first, "Axis 1", m_localAxis1);
    VEK_WRITE_PARAMETER(this, first, "Axis 2", m_localAxis2);
}

void RBMotor::serialize(SerializeOutputAdapter* out) {
    RBJoint::serialize(out);
    out->writeVector(m_localAxis1);
    out->writeVector(m_localAxis2);
}

void RBMotor::serialize(SerializeInputAdapter* in) {
    RBJoint::serialize(in);
    expectBodies(in);
    m_localAxis1.set(in->readVector());
    m_localAxis2.set(in->readVector());
}

} // namespace vek
