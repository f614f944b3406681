#pragma once

#include "rigidbody/vek_rbmotor.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Moves body 2 along body 1's axis, relative to body 1; note that `RBAngularMotor` has the opposite sense.
///
/// The force acts midway between the origins of the bodies. Axis 2 is kept, but plays no part.
class VEK_API RBLinearMotor : public RBMotor {
    VEK_ITEM(RBLinearMotor, RBJoint, 2058)

public:
    RBLinearMotor();

    /// `axis` is given in world space.
    RBLinearMotor(RigidBody* body1, RigidBody* body2, const Direction& axis, float velocity);
    RBLinearMotor(RigidBody* body1, RigidBody* body2, const Direction& localAxis1,
                  const Direction& localAxis2, float velocity);

    void setLinearVelocity(float velocity) { setVelocity(velocity); }
    float getLinearVelocity() const { return m_velocity; }

    void setMaximumForce(float force) { setStrength(force); }
    float getMaximumForce() const { return m_strength; }

    const RBPointConstraint* getConstraint() const { return &m_row; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override { rows.append(&m_row); }
    RBConstraint& aimRow(float dt) override;
    const char* getStrengthLabel() const override { return "Maximum force"; }

    RBPointConstraint m_row;
};

} // namespace vek
