#pragma once

#include "rigidbody/vek_rbbreakablejoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

namespace vek {

/// The common part of the joints that act between a point of body 1 and a point of body 2.
class VEK_API RBAnchoredJoint : public RBBreakableJoint {
public:
    /// The anchors, each in its own body's frame.
    /// @{
    const Point& getLocalPoint1() const { return m_localPoint1; }
    const Point& getLocalPoint2() const { return m_localPoint2; }
    void setLocalPoint1(const Point& point);
    void setLocalPoint2(const Point& point);
    /// @}

protected:
    /// The anchors in world space.
    struct Anchors {
        Point point1;
        Point point2;

        Vector getSeparation() const { return point2 - point1; }
        Point getMidpoint() const { return point1.getMidpointTo(point2); }
    };

    RBAnchoredJoint() = default;
    RBAnchoredJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1, const Point& localPoint2,
                    bool blockInteractions)
        : RBBreakableJoint(body1, body2, blockInteractions),
          m_localPoint1(localPoint1),
          m_localPoint2(localPoint2) {}

    Anchors getAnchors() const {
        return {getFrame1().transformToParent(m_localPoint1), getFrame2().transformToParent(m_localPoint2)};
    }

    /// Makes a row act at `point` and close the gap between the anchors along the row's axis.
    static void closeGap(RBPointConstraint& row, const Anchors& anchors, const Point& point) {
        row.setPoint(point);
        row.setConstraintError((anchors.getSeparation() * 0.5f).dot(row.getAxis1()));
    }

    void publishAnchors(bool first) const;
    void writeAnchors(SerializeOutputAdapter* out) const;
    void readAnchors(SerializeInputAdapter* in);

private:
    Point m_localPoint1;
    Point m_localPoint2;
};

} // namespace vek
