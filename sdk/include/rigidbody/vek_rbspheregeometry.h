#pragma once

#include "rigidbody/vek_rbgeometry.h"
#include "vek_aabb.h"
#include "vek_frame.h"

namespace vek {

/// A ball about the origin of the geometry's frame.
///
/// A radius of 0 makes it a point. One that is negative or not finite is refused with a warning: the setter
/// keeps the radius it had, and the constructor takes 0.
class VEK_API RBSphereGeometry : public RBGeometry {
    VEK_ITEM(RBSphereGeometry, RBGeometry, 2012)

public:
    RBSphereGeometry() : RBSphereGeometry(0) {}
    explicit RBSphereGeometry(float radius);

    void setRadius(float radius);
    float getRadius() const { return m_radius; }

    /// The box, in the parent space of `frame`, around the sphere placed there.
    AABB getBoundsAt(const Frame& frame) const {
        return {frame.getOrigin(), Vector(m_radius, m_radius, m_radius)};
    }

    /// The farthest point along `direction`; the one on the x axis if that is zero.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const float length = direction.getLength();
        return length == 0 ? Point(m_radius, 0, 0) : Point(direction * (m_radius / length));
    }

    /// Hits count from 0 to 1 inclusive. A segment that starts inside hits where it leaves.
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

private:
    float m_radius = 0;
};

} // namespace vek
