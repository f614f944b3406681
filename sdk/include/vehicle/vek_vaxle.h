#pragma once

#include "vehicle/vek_vcomponent.h"
#include "vek_remotedebug.h"

namespace vek {

/// A rotating shaft. Angles are in radians.
class VEK_API VAxle : public VComponent {
    VEK_COMPONENT(VAxle, VComponent, 5021)

public:
    /// A moment of inertia that is not positive and finite is refused with a warning; the axle takes 1.
    explicit VAxle(float momentOfInertia = 1);

    /// Each step brings the angle back to within one turn of 0, on the same side.
    void setAngle(float angle);
    /// Despite its name, this replaces the angle.
    void addAngle(float angle) { setAngle(angle); }
    float getAngle() const { return m_angle; }

    void setAngularVelocity(float velocity) {
        m_angularVelocity = velocity;
        VEK_REPUBLISH(this, "Angular velocity", m_angularVelocity);
    }
    void addAngularVelocity(float change) { setAngularVelocity(m_angularVelocity + change); }
    float getAngularVelocity() const { return m_angularVelocity; }

    /// Accelerations and torques act for one step, after its solve.
    /// @{
    void setAngularAcceleration(float acceleration);
    void addAngularAcceleration(float change) { setAngularAcceleration(m_angularAcceleration + change); }
    void applyTorque(float torque) { addAngularAcceleration(torque / m_momentOfInertia); }
    float getAngularAcceleration() const { return m_angularAcceleration; }
    /// @}

    /// Must be positive and finite; any other value is refused with a warning, and the old one stays.
    void setMomentOfInertia(float momentOfInertia);
    float getMomentOfInertia() const { return m_momentOfInertia; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    /// Advances the angle, then the velocity.
    void afterSolve(float dt) override;

private:
    void publishMotion(bool first) const;

    float m_angle = 0;
    float m_angularVelocity = 0;
    float m_angularAcceleration = 0;
    float m_momentOfInertia = 1;
};

} // namespace vek
