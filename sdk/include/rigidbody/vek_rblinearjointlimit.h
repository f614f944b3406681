#pragma once

#include "rigidbody/vek_rbanchoredjoint.h"
#include "rigidbody/vek_rbjointlimit.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Keeps a point of body 2 within a distance of a point of body 1, like a rope.
class VEK_API RBLinearJointLimit : public RBJointLimit<RBAnchoredJoint, RBPointConstraint> {
    VEK_ITEM(RBLinearJointLimit, RBBreakableJoint, 2043)

public:
    RBLinearJointLimit();

    /// The points are given in world space.
    RBLinearJointLimit(RigidBody* body1, const Point& point1, RigidBody* body2, const Point& point2,
                       float maximumDistance);

    void setMaximumDistance(float distance);
    float getMaximumDistance() const { return m_maximumDistance; }

    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void publishParameters(bool first) const override;

    float m_maximumDistance = 0;
};

} // namespace vek
