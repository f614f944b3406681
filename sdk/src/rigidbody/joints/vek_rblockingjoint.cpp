/*
 * Holds the separate linear and angular break thresholds shared by the joints that lock both kinds
 * of motion, and saves them as one group with the anchors.
 */
#include "rigidbody/vek_rblockingjoint.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

void RBLockingJoint::setLinearBreakThreshold(float impulse) {
    m_linearBreakThreshold = impulse;
    VEK_REPUBLISH(this, "Linear break threshold", m_linearBreakThreshold);
}

void RBLockingJoint::setAngularBreakThreshold(float angularImpulse) {
    m_angularBreakThreshold = angularImpulse;
    VEK_REPUBLISH(this, "Angular break threshold", m_angularBreakThreshold);
}

void RBLockingJoint::publishThresholds(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Linear break threshold", m_linearBreakThreshold);
    VEK_WRITE_PARAMETER(this, first, "Angular break threshold", m_angularBreakThreshold);
}

// Derived classes place this group at different points of their own data, so they choose when to
// call it.
void RBLockingJoint::writeAnchorsAndThresholds(SerializeOutputAdapter* out) const {
    writeAnchors(out);
    out->writeReal(m_linearBreakThreshold);
    out->writeReal(m_angularBreakThreshold);
}

// Does not publish; the calling serialize does that once its remaining members are read.
void RBLockingJoint::readAnchorsAndThresholds(SerializeInputAdapter* in) {
    readAnchors(in);
    m_linearBreakThreshold = in->readReal();
    m_angularBreakThreshold = in->readReal();
}

} // namespace vek
