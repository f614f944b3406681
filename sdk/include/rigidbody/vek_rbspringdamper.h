#pragma once

#include "rigidbody/vek_rbanchoredjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"
#include "rigidbody/vek_rbspring.h"

namespace vek {

/// Pulls or pushes a point of body 1 and a point of body 2 towards a rest length.
class VEK_API RBSpringDamper : public RBSpring<RBAnchoredJoint, RBPointConstraint> {
    VEK_ITEM(RBSpringDamper, RBBreakableJoint, 2039)

public:
    RBSpringDamper();

    /// The points are given in world space.
    RBSpringDamper(RigidBody* body1, const Point& point1, RigidBody* body2, const Point& point2, float k,
                   float d, float length);

    /// The rest length.
    void setLength(float length);
    float getLength() const { return m_restLength; }

    /// The spring breaks when it is longer than this. It still acts in the step that finds it so.
    void setBreakLength(float length);
    float getBreakLength() const { return m_breakLength; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void act(float dt) override;
    void publishParameters(bool first) const override;

    float m_restLength = 0;
    float m_breakLength = maxFloat;
};

} // namespace vek
