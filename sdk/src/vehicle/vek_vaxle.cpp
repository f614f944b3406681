/*
 * Models a rotating part by its angle, speed and inertia, and moves it on by one time step after
 * each solve.
 */
#include "vehicle/vek_vaxle.h"

#include "debug/vek_settingcheck.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

#include <cmath>
#include <numbers>

namespace vek {

VAxle::VAxle(float momentOfInertia) {
    // A rejected value leaves the default in place. The inertia must stay positive because
    // inverseInertiaOf and applyImpulseTo divide by it.
    if (acceptsSetting(momentOfInertia, SettingRange::Positive, "VAxle"))
        m_momentOfInertia = momentOfInertia;
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VAxle");
    publishMotion(true);
    VEK_PUBLISH(this, "Moment of Inertia", m_momentOfInertia);
}

void VAxle::publishMotion(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Angle", m_angle);
    VEK_WRITE_PARAMETER(this, first, "Angular velocity", m_angularVelocity);
    VEK_WRITE_PARAMETER(this, first, "Angular acceleration", m_angularAcceleration);
}

void VAxle::setAngle(float angle) {
    m_angle = angle;
    VEK_REPUBLISH(this, "Angle", m_angle);
}

void VAxle::setAngularAcceleration(float acceleration) {
    m_angularAcceleration = acceleration;
    VEK_REPUBLISH(this, "Angular acceleration", m_angularAcceleration);
}

void VAxle::setMomentOfInertia(float momentOfInertia) {
    if (!acceptsSetting(momentOfInertia, SettingRange::Positive, "VAxle::setMomentOfInertia"))
        return;
    m_momentOfInertia = momentOfInertia;
    VEK_REPUBLISH(this, "Moment of Inertia", m_momentOfInertia);
}

void VAxle::afterSolve(float dt) {
    constexpr float fullTurn = 2 * std::numbers::pi_v<float>;
    // The remainder keeps the angle within one turn and keeps its sign: 6.4 becomes about 0.117,
    // and -6.4 about -0.117.
    m_angle = std::fmod(m_angle + dt * m_angularVelocity, fullTurn);
    m_angularVelocity += dt * m_angularAcceleration;
    // An acceleration counts for one step only, so whoever drives the axle has to set it again for
    // the next.
    m_angularAcceleration = 0;
    publishMotion(false);
}

void VAxle::serialize(SerializeOutputAdapter* out) {
    VComponent::serialize(out);
    out->writeReal(m_momentOfInertia);
    out->writeReal(m_angle);
    out->writeReal(m_angularVelocity);
    out->writeReal(m_angularAcceleration);
}

// Reads the fields in the order in which they were written, then publishes the motion as a whole.
void VAxle::serialize(SerializeInputAdapter* in) {
    VComponent::serialize(in);
    m_momentOfInertia = in->readReal();
    m_angle = in->readReal();
    m_angularVelocity = in->readReal();
    m_angularAcceleration = in->readReal();
    publishMotion(false);
}

} // namespace vek
