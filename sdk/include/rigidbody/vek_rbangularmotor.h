#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbmotor.h"

namespace vek {

/// Turns body 1 about an axis, relative to body 2; note that `RBLinearMotor` has the opposite sense.
///
/// The motor makes up for rotation that it has lost, up to 0.1 radians, unless it is at full strength.
class VEK_API RBAngularMotor : public RBMotor {
    VEK_ITEM(RBAngularMotor, RBJoint, 2044)

public:
    RBAngularMotor();

    /// `axis` is given in world space.
    RBAngularMotor(RigidBody* body1, RigidBody* body2, const Direction& axis, float angularVelocity);
    RBAngularMotor(RigidBody* body1, RigidBody* body2, const Direction& localAxis1,
                   const Direction& localAxis2, float angularVelocity);

    /// In radians per second.
    void setAngularVelocity(float angularVelocity) { setVelocity(angularVelocity); }
    float getAngularVelocity() const { return m_velocity; }

    void setMaximumTorque(float torque) { setStrength(torque); }
    float getMaximumTorque() const { return m_strength; }

    const RBAngularConstraint* getConstraint() const { return &m_row; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override { rows.append(&m_row); }
    RBConstraint& aimRow(float dt) override;
    void keepCatchUpSpeed();
    const char* getStrengthLabel() const override { return "Maximum torque"; }

    RBAngularConstraint m_row;
};

} // namespace vek
