#pragma once

#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbtriangle.h"

#include <span>

namespace vek {

/// A triangle cut down to a cube around the shape that it is tested against.
///
/// `GjkContext` loses accuracy on an operand that dwarfs the other, so it is given this polygon instead. A
/// triangle that is not large beside the cube, or that misses it, has no polygon and stands for itself.
class VEK_API RBClippedTriangle {
    VEK_ALLOCATED(RBClippedTriangle)

public:
    /// The cube is in the triangle's frame, and aligned with its axes.
    RBClippedTriangle(const RBTriangle& triangle, const Vector& centre, float halfSize);

    /// The whole triangle.
    const RBTriangle& getRBTriangle() const { return m_triangle; }

    /// The corners of the polygon, in order around it.
    std::span<const Point> getPoints() const { return {m_points, m_count}; }

    /// A point of the shape, to start a search from.
    const Point& getFirstPoint() const {
        return m_count > 0 ? m_points[0] : m_triangle.getTriangle().getOrigin();
    }

    /// The farthest corner along `direction`. A tie goes to the later corner of a polygon, but to the earlier
    /// vertex of a whole triangle.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        if (m_count == 0) {
            const Triangle& triangle = m_triangle.getTriangle();
            const float reach1 = direction.dot(triangle.getEdge0());
            const float reach2 = direction.dot(triangle.getEdge1());
            if (reach1 <= 0 && reach2 <= 0)
                return triangle.getOrigin();
            return triangle.getVertex(reach1 >= reach2 ? 1 : 2);
        }

        unsigned farthest = 0;
        float farthestReach = -maxFloat;
        for (unsigned i = 0; i < m_count; ++i) {
            if (const float reach = direction.dot(m_points[i]); reach >= farthestReach) {
                farthestReach = reach;
                farthest = i;
            }
        }
        return m_points[farthest];
    }

private:
    /// Each of the six faces of the cube adds at most one corner.
    static constexpr unsigned maxPointCount = 9;

    RBTriangle m_triangle;
    // Left unset beyond the count: most triangles are not clipped at all.
    union {
        Point m_points[maxPointCount];
    };
    unsigned m_count = 0;
};

extern template class VEK_API GjkContext<RBClippedTriangle, RBBoxGeometry>;

} // namespace vek
