#pragma once

#include "rigidbody/vek_rbgeometry.h"
#include "vek_aabb.h"
#include "vek_frame.h"

namespace vek {

/// The points within a radius of the axis, a segment that runs from minus the extent to the extent.
///
/// A radius of 0 makes it the segment. One that is negative or not finite is refused with a warning: the
/// setter keeps the radius it had, and the constructor takes 0.
class VEK_API RBCapsuleGeometry : public RBGeometry {
    VEK_ITEM(RBCapsuleGeometry, RBGeometry, 2049)

public:
    RBCapsuleGeometry() : RBCapsuleGeometry(Vector(), 0) {}
    RBCapsuleGeometry(const Vector& extent, float radius);

    void setExtent(const Vector& extent);
    const Vector& getExtent() const { return m_extent; }

    void setRadius(float radius);
    float getRadius() const { return m_radius; }

    /// Of the axis, without the caps.
    float getLength() const { return 2 * m_extent.getLength(); }

    /// The box, in the parent space of `frame`, around the capsule placed there.
    AABB getBoundsAt(const Frame& frame) const {
        return {frame.getOrigin(),
                frame.transformToParent(m_extent).abs() + Vector(m_radius, m_radius, m_radius)};
    }

    /// The farthest point along `direction`; the centre if that is zero. Ties go to the positive end.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const float length = direction.getLength();
        if (length == 0)
            return {};
        const Vector end = direction.dot(m_extent) >= 0 ? m_extent : -m_extent;
        return Point(end + direction * (m_radius / length));
    }

    /// Hits count up to 1 inclusive; one at exactly 0 counts only among all hits, which are not sorted. A
    /// segment that starts inside hits where it leaves. Hits that were in `t` already count towards the
    /// answer.
    /// @{
    bool getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal, int* feature,
                             int* data1, int* data2) const override;
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* t, Array<Direction>* normals,
                              int* feature, Array<int>* data1, Array<int>* data2) const override;
    /// @}

    /// A point on the surface is outside.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int* feature, int* data1,
                          int* data2, ElementInteraction* interaction) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Finds where the whole line `p + t·d` crosses the surface, in a frame whose x axis is the capsule's.
    /// Returns how many parameters it wrote, at most two: the side's, the positive cap's, then the
    /// negative's.
    int findIntersections(Point p, Vector d, float* out) const;

private:
    void publish(bool first) const;

    Vector m_extent;
    float m_radius = 0;
};

} // namespace vek
