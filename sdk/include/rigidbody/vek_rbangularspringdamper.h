#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbspring.h"

namespace vek {

/// Turns an axis of body 1 and an axis of body 2 into line. The axes are taken as they are: give unit
/// vectors.
class VEK_API RBAngularSpringDamper : public RBSpring<RBBreakableJoint, RBAngularConstraint> {
    VEK_ITEM(RBAngularSpringDamper, RBBreakableJoint, 2040)

public:
    RBAngularSpringDamper();

    /// The axes are given in world space.
    RBAngularSpringDamper(RigidBody* body1, const Vector& axis1, RigidBody* body2, const Vector& axis2,
                          float k, float d);

    /// The axes, each in its own body's frame.
    /// @{
    const Vector& getLocalAxis1() const { return m_localAxis1; }
    const Vector& getLocalAxis2() const { return m_localAxis2; }
    void setLocalAxis1(const Vector& axis);
    void setLocalAxis2(const Vector& axis);
    /// @}

    /// The spring breaks when the axes part by more than this, in radians.
    void setBreakAngle(float angle);
    float getBreakAngle() const { return m_breakAngle; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void act(float dt) override;
    void publishParameters(bool first) const override;

    Vector m_localAxis1;
    Vector m_localAxis2;
    float m_breakAngle = maxFloat;
};

} // namespace vek
