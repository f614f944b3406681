#pragma once

#include "vek_direction.h"
#include "vek_memorymanager.h"
#include "vek_point.h"
#include "vek_vector.h"

namespace vek {

class LineSegment;
class Plane;

/// The points vertex 0 + s·edge 0 + t·edge 1 with s ≥ 0, t ≥ 0 and s + t ≤ 1.
///
/// The queries give the triangle's closest point as these parameters. Every output pointer may be null.
class VEK_API Triangle {
    VEK_ALLOCATED(Triangle)

public:
    Triangle() = default;
    Triangle(const Point& a, const Point& b, const Point& c) : m_vertices{a, b, c} {}
    Triangle(const Point& origin, const Vector& edge0, const Vector& edge1)
        : m_vertices{origin, origin + edge0, origin + edge1} {}

    const Point& getVertex(unsigned index) const { return m_vertices[index]; }
    void setVertex(unsigned index, const Point& vertex) { m_vertices[index] = vertex; }

    const Point& getOrigin() const { return m_vertices[0]; }
    Vector getEdge0() const { return m_vertices[1] - m_vertices[0]; }
    Vector getEdge1() const { return m_vertices[2] - m_vertices[0]; }
    Point getPointAt(float s, float t) const {
        return getOrigin() + getEdge0().scale(s) + getEdge1().scale(t);
    }

    /// Along edge 0 × edge 1. A triangle without area has the zero direction and the invalid plane.
    Direction getNormal() const { return Direction(getEdge0().cross(getEdge1()), false); }
    Plane getPlane() const;

    float getSquaredDistanceTo(const Point& point, float* s = nullptr, float* t = nullptr) const;
    Point getClosestPoint(const Point& point) const;

    /// `r` receives the parameter of the segment's closest point. A segment that pierces the triangle at less
    /// than about 1.15° is measured by its ends and the triangle's edges, so its distance is small but not 0.
    float getSquaredDistanceTo(const LineSegment& segment, float* r = nullptr, float* s = nullptr,
                               float* t = nullptr) const;

    /// Whether the segment crosses the triangle, from either side; one that lies in its plane, or within an
    /// angle of 1e-6 of it, does not, whatever the sizes of the segment and the triangle. `t` receives the
    /// segment's parameter at the crossing, or `maxFloat`.
    bool intersects(const LineSegment& segment, float* t = nullptr) const;

    /// The vertex farthest along `direction`, the later one on a tie.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const float reach0 = direction.dot(m_vertices[0]);
        const float reach1 = direction.dot(m_vertices[1]);
        const float reach2 = direction.dot(m_vertices[2]);
        if (reach0 > reach1)
            return m_vertices[reach0 > reach2 ? 0 : 2];
        return m_vertices[reach1 > reach2 ? 1 : 2];
    }

private:
    Point m_vertices[3];
};

} // namespace vek
