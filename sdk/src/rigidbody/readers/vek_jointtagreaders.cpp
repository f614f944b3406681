/*
 * Builds joints between two rigid bodies from markup. The derived readers store attribute values
 * in members; the shared RBJointTagReader::onEnd then looks up both bodies by name and calls the
 * derived createJoint, which passes the stored values to the joint's constructor and setters.
 * Break thresholds and motor maxima are passed on only when they are not negative, so that
 * otherwise the joint keeps what its constructor set. The spring readers share k, d and the mode
 * through RBSpringTagReader.
 */
#include "rigidbody/vek_rbangularjointlimittagreader.h"
#include "rigidbody/vek_rbangularmotortagreader.h"
#include "rigidbody/vek_rbangularspringdampertagreader.h"
#include "rigidbody/vek_rbballjointtagreader.h"
#include "rigidbody/vek_rbfixedjointtagreader.h"
#include "rigidbody/vek_rbfixedorientationjointtagreader.h"
#include "rigidbody/vek_rbjointtagreader.h"
#include "rigidbody/vek_rblinearjointlimittagreader.h"
#include "rigidbody/vek_rblinearmotortagreader.h"
#include "rigidbody/vek_rblockingjointtagreader.h"
#include "rigidbody/vek_rbspringdampertagreader.h"
#include "rigidbody/vek_rbspringtagreader.h"

#include "rigidbody/vek_rbangularjointlimit.h"
#include "rigidbody/vek_rbangularmotor.h"
#include "rigidbody/vek_rbangularspringdamper.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbfixedjoint.h"
#include "rigidbody/vek_rbfixedorientationjoint.h"
#include "rigidbody/vek_rblinearjointlimit.h"
#include "rigidbody/vek_rblinearmotor.h"
#include "rigidbody/vek_rbspringdamper.h"

namespace vek {
namespace {

// Returns the joint it was given, so that createJoint can construct and configure it in one
// expression. It is a template because setBreakThreshold is called on the concrete joint type.
template <typename Joint>
Joint* withBreakThreshold(Joint* joint, float threshold) {
    // A negative threshold counts as not set and leaves the joint's own value; 0 is a real
    // threshold and is passed on.
    if (threshold >= 0)
        joint->setBreakThreshold(threshold);
    return joint;
}

} // namespace

void RBJointTagReader::onAttribute(const String& name, bool value) {
    if (name == "blockinteractions")
        m_blockInteractions = value;
}

// Both names are only stored here, because the lookup waits until onEnd. The base class also gets
// to see each string attribute, body1 and body2 included.
void RBJointTagReader::onAttribute(const String& name, const String& value) {
    if (name == "body1")
        m_body1Name = value;
    else if (name == "body2")
        m_body2Name = value;
    ItemTagReader::onAttribute(name, value);
}

// Both bodies must be found under their names by the time the joint's tag ends. If one is missing,
// neither createJoint nor the base onEnd runs, so the createJoint overrides can count on two
// non-null bodies.
void RBJointTagReader::onEnd() {
    auto* body1 = find<RigidBody>(m_body1Name);
    auto* body2 = find<RigidBody>(m_body2Name);
    if (!body1 || !body2)
        return;
    insertItem(createJoint(body1, body2));
    ItemTagReader::onEnd();
}

void RBBallJointTagReader::onAttribute(const String& name, float value) {
    if (name == "breakthreshold")
        readNumber(name, value, m_breakThreshold);
}

void RBBallJointTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "point")
        readInWorld(name, count, values, m_point);
}

RBJoint* RBBallJointTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return withBreakThreshold(VEK_NEW RBBallJoint(body1, body2, m_point, getBlockInteractions()),
                              m_breakThreshold);
}

void RBFixedOrientationJointTagReader::onAttribute(const String& name, float value) {
    if (name == "breakthreshold")
        readNumber(name, value, m_breakThreshold);
}

RBJoint* RBFixedOrientationJointTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return withBreakThreshold(VEK_NEW RBFixedOrientationJoint(body1, body2, getBlockInteractions()),
                              m_breakThreshold);
}

void RBLockingJointTagReader::onAttribute(const String& name, float value) {
    if (name == "breakthreshold")
        readNumber(name, value, m_breakThreshold);
    else if (name == "linearbreakthreshold")
        readNumber(name, value, m_linearBreakThreshold);
    else if (name == "angularbreakthreshold")
        readNumber(name, value, m_angularBreakThreshold);
}

void RBLockingJointTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "point")
        readInWorld(name, count, values, m_point);
}

// The common threshold goes first and the specific ones then overwrite it, whatever the order of
// the attributes. With breakthreshold 10, linearbreakthreshold 4 and a negative
// m_angularBreakThreshold, the linear threshold ends at 4 and the angular one at 10.
RBJoint* RBLockingJointTagReader::applyThresholds(RBLockingJoint* joint) const {
    if (m_breakThreshold >= 0) {
        joint->setLinearBreakThreshold(m_breakThreshold);
        joint->setAngularBreakThreshold(m_breakThreshold);
    }
    if (m_linearBreakThreshold >= 0)
        joint->setLinearBreakThreshold(m_linearBreakThreshold);
    if (m_angularBreakThreshold >= 0)
        joint->setAngularBreakThreshold(m_angularBreakThreshold);
    return joint;
}

// Only the joint's class is chosen here. The point and the thresholds are read and applied in
// RBLockingJointTagReader, so another locking joint would need little more than a createJoint of
// its own.
RBJoint* RBFixedJointTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return applyThresholds(VEK_NEW RBFixedJoint(body1, body2, m_point, getBlockInteractions()));
}

void RBAngularJointLimitTagReader::onAttribute(const String& name, float value) {
    if (name == "maxangle")
        readNumber(name, value, m_maximumAngle);
    else if (name == "breakthreshold")
        readNumber(name, value, m_breakThreshold);
}

void RBAngularJointLimitTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis1")
        readInWorld(name, count, values, m_axis1);
    else if (name == "axis2")
        readInWorld(name, count, values, m_axis2);
}

RBJoint* RBAngularJointLimitTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return withBreakThreshold(VEK_NEW RBAngularJointLimit(body1, m_axis1, body2, m_axis2, m_maximumAngle),
                              m_breakThreshold);
}

void RBLinearJointLimitTagReader::onAttribute(const String& name, float value) {
    if (name == "maxdistance")
        readNumber(name, value, m_maximumDistance);
    else if (name == "breakthreshold")
        readNumber(name, value, m_breakThreshold);
}

void RBLinearJointLimitTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "point1")
        readInWorld(name, count, values, m_point1);
    else if (name == "point2")
        readInWorld(name, count, values, m_point2);
}

RBJoint* RBLinearJointLimitTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return withBreakThreshold(VEK_NEW RBLinearJointLimit(body1, m_point1, body2, m_point2, m_maximumDistance),
                              m_breakThreshold);
}

void RBAngularMotorTagReader::onAttribute(const String& name, float value) {
    if (name == "angularvelocity")
        readNumber(name, value, m_angularVelocity);
    else if (name == "maxtorque")
        readNumber(name, value, m_maximumTorque);
}

void RBAngularMotorTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis")
        readInWorld(name, count, values, m_axis);
}

RBJoint* RBAngularMotorTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* motor = VEK_NEW RBAngularMotor(body1, body2, m_axis, m_angularVelocity);
    // A negative maximum leaves the motor with the limit it was constructed with; 0 is passed on.
    if (m_maximumTorque >= 0)
        motor->setMaximumTorque(m_maximumTorque);
    return motor;
}

void RBLinearMotorTagReader::onAttribute(const String& name, float value) {
    if (name == "velocity")
        readNumber(name, value, m_velocity);
    else if (name == "maxforce")
        readNumber(name, value, m_maximumForce);
}

void RBLinearMotorTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis")
        readInWorld(name, count, values, m_axis);
}

RBJoint* RBLinearMotorTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* motor = VEK_NEW RBLinearMotor(body1, body2, m_axis, m_velocity);
    // The same rule as for the torque of the angular motor: only a force of 0 or more replaces the
    // motor's own limit.
    if (m_maximumForce >= 0)
        motor->setMaximumForce(m_maximumForce);
    return motor;
}

void RBSpringTagReader::onAttribute(const String& name, float value) {
    if (name == "k")
        readNumber(name, value, m_k);
    else if (name == "d")
        readNumber(name, value, m_d);
}

void RBSpringTagReader::onAttribute(const String& name, const String& value) {
    // Any word but "fast", an unknown one included, selects Stable.
    if (name == "mode")
        m_mode = value == "fast" ? RBJoint::SimulationMode::Fast : RBJoint::SimulationMode::Stable;
    // body1 and body2 are handled in RBJointTagReader, so without this call a spring would not
    // learn the names of its bodies.
    RBJointTagReader::onAttribute(name, value);
}

void RBSpringDamperTagReader::onAttribute(const String& name, float value) {
    if (name == "restlength")
        readNumber(name, value, m_restLength);
    else if (name == "breaklength")
        readNumber(name, value, m_breakLength);
    // k and d are read by RBSpringTagReader; without this call both would stay at their initial
    // values. It runs for restlength and breaklength as well, which match nothing there.
    RBSpringTagReader::onAttribute(name, value);
}

void RBSpringDamperTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "point1")
        readInWorld(name, count, values, m_point1);
    else if (name == "point2")
        readInWorld(name, count, values, m_point2);
}

RBJoint* RBSpringDamperTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* spring = VEK_NEW RBSpringDamper(body1, m_point1, body2, m_point2, m_k, m_d, m_restLength);
    // Unlike the break thresholds, the break length is passed on without a check, so its initial
    // value must be one that setBreakLength can take.
    spring->setBreakLength(m_breakLength);
    // The setter is called only for a mode that differs from the one the new spring already has.
    if (m_mode != spring->getSimulationMode())
        spring->setSimulationMode(m_mode);
    return spring;
}

void RBAngularSpringDamperTagReader::onAttribute(const String& name, float value) {
    if (name == "breakangle")
        readNumber(name, value, m_breakAngle);
    RBSpringTagReader::onAttribute(name, value);
}

void RBAngularSpringDamperTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis1")
        readInWorld(name, count, values, m_axis1);
    else if (name == "axis2")
        readInWorld(name, count, values, m_axis2);
}

RBJoint* RBAngularSpringDamperTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* spring = VEK_NEW RBAngularSpringDamper(body1, m_axis1, body2, m_axis2, m_k, m_d);
    // An angle of pi or more is not passed on, so the joint keeps its own break angle: 3.0 is set,
    // 3.2 is not.
    if (m_breakAngle < pi)
        spring->setBreakAngle(m_breakAngle);
    if (m_mode != spring->getSimulationMode())
        spring->setSimulationMode(m_mode);
    return spring;
}

} // namespace vek
