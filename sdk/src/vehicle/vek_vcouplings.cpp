/*
 * Makes two axles turn at a fixed ratio by impulses, in rounds driven by the vehicle. prepare must
 * run before the rounds of correct, as it sets up the row and applies the kept impulse again. A
 * connection has no limit, whereas a clutch can slip.
 */
#include "vehicle/vek_vclutch.h"
#include "vehicle/vek_vconnection.h"
#include "vehicle/vek_vcoupling.h"

#include "vehicle/vek_optionalaxle.h"
#include "vehicle/vek_vehicle.h"

namespace vek {

// The error is w2 - r·w1. An impulse P on axle 1 goes with -P/r on axle 2, so that the coupling does no work,
// and takes P·(r/I1 + 1/(r·I2)) off the error.
void VCoupling::prepare(float ratio, float limit) {
    m_ratio = ratio;
    m_row.solved = false;
    m_row.setLimit(limit);
    // With ratio 2 and inverse inertias 1 and 4, this is 2 + 2 = 4: a unit impulse adds 1 to w1
    // and takes 2 off w2.
    m_row.denominator = ratio * inverseInertiaOf(m_axle1) + inverseInertiaOf(m_axle2) / ratio;
    if (m_row.magnitude != 0)
        applyImpulse(m_row.magnitude);
}

void VCoupling::correct() {
    m_row.solve(velocityOf(m_axle2) - m_ratio * velocityOf(m_axle1), getVehicle()->getAngularTolerance(),
                [this](float impulse) { applyImpulse(impulse); });
    m_solvedAt.remember(getVelocities());
}

// The speeds are compared as well, because another component may have changed an axle since.
bool VCoupling::isSolved() const {
    return m_row.solved && m_solvedAt.hold(getVelocities());
}

VSolvedVelocities<2>::Velocities VCoupling::getVelocities() const {
    return {velocityOf(m_axle1), velocityOf(m_axle2)};
}

void VCoupling::applyImpulse(float impulse) {
    applyImpulseTo(m_axle1, impulse);
    applyImpulseTo(m_axle2, -impulse / m_ratio);
}

void VCoupling::onComponentRemoved(VComponent* other) {
    forgetIfRemoved(m_axle1, other);
    forgetIfRemoved(m_axle2, other);
}

VConnection::VConnection() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VConnection");
    VEK_PUBLISH(this, "Magnitude", getMagnitude());
}

void VConnection::beforeSolve(float) {
    prepare(1, std::numeric_limits<float>::infinity());
}

void VConnection::onSolve(float) {
    correct();
    VEK_REPUBLISH(this, "Magnitude", getMagnitude());
}

void VClutch::beforeSolve(float dt) {
    // prepare applies a magnitude that is left over, so it is forgotten first.
    forgetMagnitude();
    // A torque limit of 300 over a step of 0.01 allows an impulse of 3.
    prepare(1, dt * m_maxTorque);
}

void VClutch::onSolve(float) {
    correct();
}

} // namespace vek
