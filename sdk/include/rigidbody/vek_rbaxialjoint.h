#pragma once

#include "rigidbody/vek_rblockingjoint.h"

#include <span>

namespace vek {

class RBAngularConstraint;

/// The common part of the joints that keep an axis of body 2 along an axis of body 1.
class VEK_API RBAxialJoint : public RBLockingJoint {
public:
    /// The axes, each in its own body's frame.
    /// @{
    const Direction& getLocalAxis1() const { return m_localTriad1.axis; }
    const Direction& getLocalAxis2() const { return m_localTriad2.axis; }
    void setLocalAxis1(const Direction& axis);
    void setLocalAxis2(const Direction& axis);
    /// @}

    void onInsert() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// An axis and two perpendiculars that make a right-handed basis with it.
    struct Triad {
        Direction axis;
        Direction across[2];

        static Triad around(const Direction& axis);
        Triad transformToParent(const Frame& frame) const;
    };

    RBAxialJoint() = default;
    RBAxialJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                 bool blockInteractions);
    RBAxialJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                 const Direction& localAxis1, const Direction& localAxis2, bool blockInteractions);

    /// In world space.
    /// @{
    Triad getTriad1() const { return m_localTriad1.transformToParent(getFrame1()); }
    Triad getTriad2() const { return m_localTriad2.transformToParent(getFrame2()); }
    /// @}

    /// Hands over two rows that turn the axes back into line and leave rotation about them free.
    void alignAxes(std::span<RBAngularConstraint, 2> rows, const Triad& triad1);

    void publishParameters(bool first) const override;
    void writeTriads(SerializeOutputAdapter* out) const;
    void readTriads(SerializeInputAdapter* in);

private:
    Triad m_localTriad1;
    Triad m_localTriad2;
};

} // namespace vek
