#pragma once

#include "vek_memorymanager.h"
#include "vek_point.h"
#include "vek_vector.h"

namespace vek {

/// A box given by its centre, the origin, and its half widths, the extent.
///
/// The boxes derived from it count touching as overlapping and as containing. A NaN overlaps nothing.
class VEK_API BoundingBox {
    VEK_ALLOCATED(BoundingBox)

public:
    BoundingBox() = default;
    explicit BoundingBox(const Vector& extent) : m_extent(extent) {}
    BoundingBox(const Point& origin, const Vector& extent) : m_origin(origin), m_extent(extent) {}

    const Point& getOrigin() const { return m_origin; }
    void setOrigin(const Point& origin) { m_origin = origin; }
    void setOrigin(float x, float y, float z) { m_origin.set(x, y, z); }

    /// A negative half width is not rejected, but makes every query meaningless.
    const Vector& getExtent() const { return m_extent; }
    void setExtent(const Vector& extent) { m_extent = extent; }
    void setExtent(float x, float y, float z) { m_extent.set(x, y, z); }

    /// Moves every face outwards by `margin`.
    void enlarge(float margin) { m_extent += Vector(margin, margin, margin); }

    /// Scales the box about its centre.
    void scale(float factor) { m_extent = m_extent.scale(factor); }

private:
    Point m_origin;
    Vector m_extent;
};

} // namespace vek
