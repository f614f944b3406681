/*
 * Ties an input axle to two output axles with two rows of impulses. One makes the input follow the
 * weighted mean of the output speeds, the other draws the outputs together while the lock is on.
 * beforeSolve prepares both rows and applies their last impulses again as a first guess; onSolve
 * then corrects them in rounds until isSolved holds.
 */
#include "vehicle/vek_vdifferential.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_optionalaxle.h"
#include "vehicle/vek_vehicle.h"

#include <algorithm>

namespace vek {

VDifferential::VDifferential(float ratio, float lock) : m_ratio(ratio), m_lock(lock) {
    m_differentialRow.removeLimit();
    m_lockRow.removeLimit();
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VDifferential");
    publishSettings(true);
    publishMagnitudes(true);
}

void VDifferential::publishSettings(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Ratio", m_ratio);
    VEK_WRITE_PARAMETER(this, first, "Lock", m_lock);
}

void VDifferential::publishMagnitudes(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Differential magnitude", m_differentialRow.magnitude);
    VEK_WRITE_PARAMETER(this, first, "Lock magnitude", m_lockRow.magnitude);
}

void VDifferential::setRatio(float ratio) {
    VEK_REPUBLISH(this, "Ratio", ratio);
    m_ratio = std::clamp(ratio, 0.0f, 1.0f);
}

void VDifferential::setLock(float lock) {
    VEK_REPUBLISH(this, "Lock", lock);
    m_lock = std::clamp(lock, 0.0f, 1.0f);
}

float VDifferential::outputShare() const {
    // Without both outputs, the ratio has nothing to split between.
    constexpr float evenShare = 0.5f;
    return hasBothOutputs() ? m_ratio : evenShare;
}

void VDifferential::beforeSolve(float) {
    // The impulse P gives the input 2P and the outputs -2P times their shares, which are also the weights of
    // the mean that the input follows. So P changes the error by -2P times the sum of the input's inverse
    // inertia and of each output's times its weight squared, and one correction removes all of it.
    const float share = outputShare();
    // With a share of 0.5 and inverse inertias of 1, 2 and 2, this is 2 * (1 + 0.5 + 0.5) = 4. A
    // unit impulse speeds the input up by 2 and slows each output by 2, which indeed takes 4 off
    // the error.
    m_differentialRow.denominator =
        2 * (inverseInertiaOf(m_inAxle) + square(share) * inverseInertiaOf(m_outAxle1) +
             square(1 - share) * inverseInertiaOf(m_outAxle2));
    m_differentialRow.solved = false;
    applyDifferentialImpulse(m_differentialRow.magnitude);

    m_lockRow.denominator = inverseInertiaOf(m_outAxle1) + inverseInertiaOf(m_outAxle2);
    m_lockRow.solved = false;
    // Clearing the magnitude while unlocked keeps an old impulse from being applied when the lock
    // comes on again.
    if (isLocking())
        applyLockImpulse(m_lockRow.magnitude);
    else
        m_lockRow.magnitude = 0;
}

void VDifferential::onSolve(float) {
    const float tolerance = getVehicle()->getAngularTolerance();
    const float share = outputShare();
    const float mean = share * velocityOf(m_outAxle1) + (1 - share) * velocityOf(m_outAxle2);
    m_differentialRow.solve(mean - velocityOf(m_inAxle), tolerance,
                            [this](float impulse) { applyDifferentialImpulse(impulse); });

    // beforeSolve cleared this flag. Without setting it here, an unlocked differential would never
    // count as solved and would use up the vehicle's rounds.
    m_lockRow.solved = true;
    // The error is scaled by the lock but the denominator is not, so a partial lock corrects
    // gently: at 0.5, a difference of 4 counts as 2.
    if (isLocking())
        m_lockRow.solve((velocityOf(m_outAxle2) - velocityOf(m_outAxle1)) * m_lock, tolerance,
                        [this](float impulse) { applyLockImpulse(impulse); });
    // Remembered after both rows, since the lock's impulse changes the output speeds too.
    m_solvedAt.remember(getVelocities());
    publishMagnitudes(false);
}

bool VDifferential::isSolved() const {
    return m_differentialRow.solved && m_lockRow.solved && m_solvedAt.hold(getVelocities());
}

VSolvedVelocities<3>::Velocities VDifferential::getVelocities() const {
    return {velocityOf(m_inAxle), velocityOf(m_outAxle1), velocityOf(m_outAxle2)};
}

// The three impulses sum to zero. An impulse of 3 with a share of 0.25 gives the input 6 and the
// outputs -1.5 and -4.5.
void VDifferential::applyDifferentialImpulse(float impulse) {
    const float share = outputShare();
    const float total = 2 * impulse;
    applyImpulseTo(m_inAxle, total);
    applyImpulseTo(m_outAxle1, -total * share);
    applyImpulseTo(m_outAxle2, -total * (1 - share));
}

void VDifferential::applyLockImpulse(float impulse) {
    applyImpulseTo(m_outAxle1, impulse);
    applyImpulseTo(m_outAxle2, -impulse);
}

// The vehicle calls this when a component leaves, which may be deleted right after, so no pointer
// to it may stay.
void VDifferential::onComponentRemoved(VComponent* other) {
    forgetIfRemoved(m_inAxle, other);
    forgetIfRemoved(m_outAxle1, other);
    forgetIfRemoved(m_outAxle2, other);
}

void VDifferential::serialize(SerializeOutputAdapter* out) {
    VComponent::serialize(out);
    out->writeReal(m_ratio);
    out->writeReal(m_lock);
}

// The reading order must match the writing order above. The values bypass the setters, so they are
// published here.
void VDifferential::serialize(SerializeInputAdapter* in) {
    VComponent::serialize(in);
    m_ratio = in->readReal();
    m_lock = in->readReal();
    publishSettings(false);
}

} // namespace vek
