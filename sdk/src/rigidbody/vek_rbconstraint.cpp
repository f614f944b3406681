/*
 * Gives solver rows their starting values and measures how fast the two bodies of a row move
 * against each other. Each constructor announces its object to the remote debugger, a base class
 * before the class built on it. Velocities are read from the bodies at the time of the call, those
 * of body 2 less those of body 1, so both bodies must be set first.
 */
#include "rigidbody/vek_rbconstraint.h"

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbangularlinearconstraint.h"
#include "rigidbody/vek_rbcontactconstraint.h"
#include "rigidbody/vek_rblinearconstraint.h"
#include "rigidbody/vek_rbpointconstraint.h"
#include "rigidbody/vek_rigidbody.h"

namespace vek {

namespace {

constexpr unsigned detail = RemoteDebug::detailMask;

// `Row` is deduced from the `this` of the calling constructor. A contact is thus announced by
// `RBConstraint` first and by `RBContactConstraint` later, each under its own class's name.
template <typename Row>
void announce(const Row* row) {
    RemoteDebug::createObject(row, DebugObjectType::Constraint, Row::className(), detail);
}

} // namespace

RBConstraint::RBConstraint() {
    announce(this);
    VEK_PUBLISH(this, "Error", m_error, detail);
    VEK_PUBLISH(this, "Target", m_target, detail);
    VEK_PUBLISH(this, "Body 1", m_body1, detail);
    VEK_PUBLISH(this, "Body 2", m_body2, detail);
    VEK_PUBLISH(this, "Axis 1", m_axis1, detail);
    VEK_PUBLISH(this, "Axis 2", m_axis2, detail);
}

// Clears what a solve left behind, and the target with it. Bodies and axes stay, so they may be
// set before the reset.
void RBConstraint::reset() {
    m_magnitude = m_error = m_target = 0;
    m_solverData = nullptr;
    markDirty();
}

RBPointConstraint::RBPointConstraint() {
    announce(this);
    VEK_PUBLISH(this, "Point", m_point, detail);
    VEK_PUBLISH(this, "Axis", getAxis(), detail);
}

Vector RBPointConstraint::getRelativeVelocity() const {
    // Spin counts here, as each body is measured at the point and not at its origin.
    return getBody2()->getGlobalPointVelocity(m_point) - getBody1()->getGlobalPointVelocity(m_point);
}

float RBPointConstraint::getRelativeConstraintVelocity() const {
    return getAxis1().normalize().dot(getBody2()->getGlobalPointVelocity(m_point)) -
           getAxis2().normalize().dot(getBody1()->getGlobalPointVelocity(m_point));
}

RBContactConstraint::RBContactConstraint() {
    // A contact may push its bodies apart but not pull them together.
    setMinimumMagnitude(0);
    announce(this);
    VEK_PUBLISH(this, "Enabled", false, detail);
    publish(true);
}

// Friction values, restitution and elements survive the reset;
// `RigidBodyModule::createContactConstraint` relies on that and sets them first.
void RBContactConstraint::reset() {
    RBConstraint::reset();
    setMinimumMagnitude(0);
    setMaximumMagnitude(std::numeric_limits<float>::max());
    m_frictionMagnitude = 0;
    m_detectorHashCode = m_detectorCounter = 0;
    m_relativeSurfaceVelocity = Vector();
    // Contacts are reset whenever they are reused, so the values are written again only while a
    // debugger listens.
    if (RemoteDebug::isConnected()) [[unlikely]]
        publish(false);
}

void RBContactConstraint::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Static Friction", m_staticFriction);
    VEK_WRITE_PARAMETER(this, first, "Dynamic Friction", m_dynamicFriction);
    VEK_WRITE_PARAMETER(this, first, "Restitution", m_restitution);
    VEK_WRITE_PARAMETER(this, first, "Friction Magnitude", m_frictionMagnitude);
    VEK_WRITE_PARAMETER(this, first, "Friction Direction", Vector(m_frictionDirection));
    VEK_WRITE_PARAMETER(this, first, "Relative Surface Velocity", m_relativeSurfaceVelocity);
}

RBLinearConstraint::RBLinearConstraint() {
    announce(this);
}

Vector RBLinearConstraint::getRelativeVelocity() const {
    return getBody2()->getVelocity() - getBody1()->getVelocity();
}

float RBLinearConstraint::getRelativeConstraintVelocity() const {
    // With the axes at unit length, the result is a speed that does not scale with how long they
    // were.
    return getAxis2().normalize().dot(getBody2()->getVelocity()) -
           getAxis1().normalize().dot(getBody1()->getVelocity());
}

RBAngularConstraint::RBAngularConstraint() {
    announce(this);
}

float RBAngularConstraint::getRelativeConstraintVelocity() const {
    return getAxis2().dot(getBody2()->getAngularVelocity()) -
           getAxis1().dot(getBody1()->getAngularVelocity());
}

RBAngularLinearConstraint::RBAngularLinearConstraint() {
    announce(this);
}

} // namespace vek
