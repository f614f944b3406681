#include "vek_linesegment.h"

#include "math/vek_unitratio.h"
#include "vek_direction.h"

#include <cmath>

namespace vek {

float LineSegment::getSquaredDistanceTo(const Point& point, float* t) const {
    const Direction axis(m_extent, false);
    if (axis.isZero())
        return m_origin.getSquaredDistanceTo(point);

    const float parameter = unitRatio(axis.dot(point - m_origin), axis.getOriginalLength());
    if (t)
        *t = parameter;
    return getPointAt(parameter).getSquaredDistanceTo(point);
}

float LineSegment::getSquaredDistanceTo(const LineSegment& other, float* s, float* t) const {
    // The squared distance is the convex quadratic a00·s² + 2·a01·s·t + a11·t² + 2·b0·s + 2·b1·t + c.
    const Vector offset = m_origin - other.m_origin;
    const float a00 = m_extent.getLengthSquared();
    const float a01 = -m_extent.dot(other.m_extent);
    const float a11 = other.m_extent.getLengthSquared();
    const float b0 = offset.dot(m_extent);
    const float b1 = -offset.dot(other.m_extent);
    const float determinant = std::abs(a00 * a11 - a01 * a01);

    // From the lines' closest point, clamped to this segment, the best t and then the best s reach the
    // minimum over the unit square in whichever region the free minimum lies. Parallel segments get there
    // from any s, so a determinant that is only rounding noise does no harm.
    const bool parallel = determinant < epsilon;
    const float first = parallel ? unitRatio(-b0, a00) : unitRatio(a01 * b1 - a11 * b0, determinant);
    const float theirs = unitRatio(-(b1 + a01 * first), a11);
    const float ours = unitRatio(-(b0 + a01 * theirs), a00);

    if (s && t) {
        *s = ours;
        *t = theirs;
    }
    return (offset + m_extent.scale(ours) - other.m_extent.scale(theirs)).getLengthSquared();
}

} // namespace vek
