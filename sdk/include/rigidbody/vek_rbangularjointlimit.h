#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbjointlimit.h"

namespace vek {

/// Keeps an axis of body 2 within a cone around an axis of body 1.
class VEK_API RBAngularJointLimit : public RBJointLimit<RBBreakableJoint, RBAngularConstraint> {
    VEK_ITEM(RBAngularJointLimit, RBBreakableJoint, 2023)

public:
    RBAngularJointLimit();

    /// The axes are given in world space.
    RBAngularJointLimit(RigidBody* body1, const Direction& axis1, RigidBody* body2, const Direction& axis2,
                        float maximumAngle);

    /// The largest angle between the axes, in radians.
    void setMaximumAngle(float angle);
    float getMaximumAngle() const { return m_maximumAngle; }

    /// The axes, each in its own body's frame.
    /// @{
    const Direction& getLocalAxis1() const { return m_localAxis1; }
    const Direction& getLocalAxis2() const { return m_localAxis2; }
    void setLocalAxis1(const Direction& axis);
    void setLocalAxis2(const Direction& axis);
    /// @}

    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void publishParameters(bool first) const override;

    Direction m_localAxis1{1, 0, 0, true};
    Direction m_localAxis2{1, 0, 0, true};
    float m_maximumAngle = 0;
};

} // namespace vek
