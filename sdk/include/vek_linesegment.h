#pragma once

#include "vek_memorymanager.h"
#include "vek_point.h"
#include "vek_vector.h"

namespace vek {

/// The points origin + t·extent for t from 0 to 1.
class VEK_API LineSegment {
    VEK_ALLOCATED(LineSegment)

public:
    LineSegment() = default;
    LineSegment(const Point& start, const Vector& extent) : m_origin(start), m_extent(extent) {}
    LineSegment(const Point& start, const Point& end) : m_origin(start), m_extent(end - start) {}

    const Point& getOrigin() const { return m_origin; }
    const Vector& getExtent() const { return m_extent; }
    Point getEndPoint() const { return m_origin + m_extent; }

    /// `t` may lie outside [0, 1].
    Point getPointAt(float t) const { return m_origin + m_extent.scale(t); }

    /// `t`, which may be null, receives the parameter of the closest point. A segment of no length leaves it
    /// unwritten, so start it at 0.
    float getSquaredDistanceTo(const Point& point, float* t = nullptr) const;

    /// `s` receives the parameter of the closest point on this segment and `t` that on `other`: pass both or
    /// neither. Of parallel segments, the closest pair nearest to the start of `other` is chosen.
    float getSquaredDistanceTo(const LineSegment& other, float* s = nullptr, float* t = nullptr) const;

private:
    Point m_origin;
    Vector m_extent;
};

} // namespace vek
