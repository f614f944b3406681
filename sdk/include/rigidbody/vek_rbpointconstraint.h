#pragma once

#include "rigidbody/vek_rbconstraint.h"
#include "vek_point.h"

namespace vek {

/// A row on the velocities that the two bodies have at one point of the world.
class VEK_API RBPointConstraint : public RBConstraint {
    VEK_ITEM(RBPointConstraint, RBConstraint, 2021)

public:
    RBPointConstraint();

    bool isPointConstraint() const override { return true; }

    void setPoint(const Point& point) { define(m_point, point, "Point"); }
    const Point& getPoint() const { return m_point; }

    /// Sets both axes.
    void setAxis(const Vector& axis) {
        setAxis1(axis);
        setAxis2(axis);
    }
    const Vector& getAxis() const { return getAxis1(); }

    /// Puts the point halfway between the two, and makes the error half their separation along axis 1.
    void setMidPoint(const Point& point1, const Point& point2) {
        const Vector half = (point2 - point1) * 0.5f;
        setPoint(point1 + half);
        setConstraintError(getAxis1().normalize().dot(half));
    }

    /// The velocity of body 2 at the point, less that of body 1.
    Vector getRelativeVelocity() const;

    /// That velocity along the normalized axis. Should the axes differ, axis 1 measures body 2 and axis 2
    /// measures body 1.
    float getRelativeConstraintVelocity() const;

private:
    Point m_point;
};

} // namespace vek
