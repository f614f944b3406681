#pragma once

#include "rigidbody/vek_rbjoint.h"

namespace vek {

/// The common part of the motors: one row that drives a relative velocity with limited strength.
///
/// A motor holds nothing else in place, cannot break and does not block interactions. With a strength of 0 it
/// is switched off.
class VEK_API RBMotor : public RBJoint {
public:
    /// The axes, each in its own body's frame.
    /// @{
    const Direction& getLocalAxis1() const { return m_localAxis1; }
    const Direction& getLocalAxis2() const { return m_localAxis2; }
    void setLocalAxis1(const Direction& axis);
    void setLocalAxis2(const Direction& axis);
    /// @}

    void collectConstraints(Array<RBConstraint*>* rows) override;

    bool hasContact() const override { return m_strength > 0; }
    void onInsert() override;
    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    RBMotor() = default;
    RBMotor(RigidBody* body1, RigidBody* body2, const Direction& localAxis1, const Direction& localAxis2,
            float velocity)
        : RBJoint(body1, body2, false),
          m_velocity(velocity),
          m_localAxis1(localAxis1),
          m_localAxis2(localAxis2) {}

    /// Points the row along the axis for this step, and returns it.
    virtual RBConstraint& aimRow(float dt) = 0;
    virtual const char* getStrengthLabel() const = 0;

    void setVelocity(float velocity);
    void setStrength(float strength);
    void publishParameters(bool first) const override;

    float m_velocity = 0;
    /// The greatest torque or force.
    float m_strength = maxFloat;

private:
    Direction m_localAxis1{1, 0, 0, true};
    Direction m_localAxis2{1, 0, 0, true};
    bool m_rowInUse = false;
};

} // namespace vek
