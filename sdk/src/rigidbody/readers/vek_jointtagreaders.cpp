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

template <typename Joint>
Joint* withBreakThreshold(Joint* joint, float threshold) {
    if (threshold >= 0)
        joint->setBreakThreshold(threshold);
    return joint;
}

} // namespace

void RBJointTagReader::onAttribute(const String& name, bool value) {
    if (name == "blockinteractions")
        m_blockInteractions = value;
}

void RBJointTagReader::onAttribute(const String& name, const String& value) {
    if (name == "body1")
        m_body1Name = value;
    else if (name == "body2")
        m_body2Name = value;
    ItemTagReader::onAttribute(name, value);
}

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
        m_breakThreshold = value;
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
        m_breakThreshold = value;
}

RBJoint* RBFixedOrientationJointTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return withBreakThreshold(VEK_NEW RBFixedOrientationJoint(body1, body2, getBlockInteractions()),
                              m_breakThreshold);
}

void RBLockingJointTagReader::onAttribute(const String& name, float value) {
    if (name == "breakthreshold")
        m_breakThreshold = value;
    else if (name == "linearbreakthreshold")
        m_linearBreakThreshold = value;
    else if (name == "angularbreakthreshold")
        m_angularBreakThreshold = value;
}

void RBLockingJointTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "point")
        readInWorld(name, count, values, m_point);
}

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

RBJoint* RBFixedJointTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    return applyThresholds(VEK_NEW RBFixedJoint(body1, body2, m_point, getBlockInteractions()));
}

void RBAngularJointLimitTagReader::onAttribute(const String& name, float value) {
    if (name == "maxangle")
        m_maximumAngle = value;
    else if (name == "breakthreshold")
        m_breakThreshold = value;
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
        m_maximumDistance = value;
    else if (name == "breakthreshold")
        m_breakThreshold = value;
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
        m_angularVelocity = value;
    else if (name == "maxtorque")
        m_maximumTorque = value;
}

void RBAngularMotorTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis")
        readInWorld(name, count, values, m_axis);
}

RBJoint* RBAngularMotorTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* motor = VEK_NEW RBAngularMotor(body1, body2, m_axis, m_angularVelocity);
    if (m_maximumTorque >= 0)
        motor->setMaximumTorque(m_maximumTorque);
    return motor;
}

void RBLinearMotorTagReader::onAttribute(const String& name, float value) {
    if (name == "velocity")
        m_velocity = value;
    else if (name == "maxforce")
        m_maximumForce = value;
}

void RBLinearMotorTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "axis")
        readInWorld(name, count, values, m_axis);
}

RBJoint* RBLinearMotorTagReader::createJoint(RigidBody* body1, RigidBody* body2) const {
    auto* motor = VEK_NEW RBLinearMotor(body1, body2, m_axis, m_velocity);
    if (m_maximumForce >= 0)
        motor->setMaximumForce(m_maximumForce);
    return motor;
}

void RBSpringTagReader::onAttribute(const String& name, float value) {
    if (name == "k")
        m_k = value;
    else if (name == "d")
        m_d = value;
}

void RBSpringTagReader::onAttribute(const String& name, const String& value) {
    if (name == "mode")
        m_mode = value == "fast" ? RBJoint::SimulationMode::Fast : RBJoint::SimulationMode::Stable;
    RBJointTagReader::onAttribute(name, value);
}

void RBSpringDamperTagReader::onAttribute(const String& name, float value) {
    if (name == "restlength")
        m_restLength = value;
    else if (name == "breaklength")
        m_breakLength = value;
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
    spring->setBreakLength(m_breakLength);
    if (m_mode != spring->getSimulationMode())
        spring->setSimulationMode(m_mode);
    return spring;
}

void RBAngularSpringDamperTagReader::onAttribute(const String& name, float value) {
    if (name == "breakangle")
        m_breakAngle = value;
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
    if (m_breakAngle < pi)
        spring->setBreakAngle(m_breakAngle);
    if (m_mode != spring->getSimulationMode())
        spring->setSimulationMode(m_mode);
    return spring;
}

} // namespace vek
