#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rblockingjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// Welds two bodies together: holds their anchors on each other, and their relative orientation as it was
/// when the joint was made.
class VEK_API RBFixedJoint : public RBLockingJoint {
    VEK_ITEM(RBFixedJoint, RBBreakableJoint, 2032)

public:
    RBFixedJoint();

    /// Joins the bodies at `point`, given in world space.
    RBFixedJoint(RigidBody* body1, RigidBody* body2, const Point& point, bool blockInteractions);
    RBFixedJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                 bool blockInteractions);

    /// Where the joint holds body 1, in the frame of body 2. Only the rotation counts.
    void setRelativeFrame(const Frame& frame);
    const Frame& getRelativeFrame() const { return m_relativeFrame; }

    /// The rows along and about world axis 0, 1 or 2.
    /// @{
    const RBPointConstraint* getPointConstraint(unsigned index) const { return &m_pointRows[index]; }
    const RBAngularConstraint* getAngularConstraint(unsigned index) const { return &m_angularRows[index]; }
    /// @}

    void onInsert() override;
    void onInteract(float dt) override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

    RBPointConstraint m_pointRows[3];
    RBAngularConstraint m_angularRows[3];
    Frame m_relativeFrame;
};

} // namespace vek
