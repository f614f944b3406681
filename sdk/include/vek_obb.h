#pragma once

#include "vek_aabb.h"
#include "vek_matrix.h"

namespace vek {

class Plane;
template <typename T>
class Array;

/// An oriented box. The columns of its base are the box's own axes in the surrounding space.
class VEK_API OBB : public BoundingBox {
    VEK_ALLOCATED(OBB)

public:
    OBB() = default;
    OBB(const Matrix& base, const Point& origin, const Vector& extent)
        : BoundingBox(origin, extent), m_base(base) {}

    /// The box around the points along their principal axes, or along the coordinate axes if that is smaller.
    /// It needs at least one point.
    static OBB findOBB(const Point* points, unsigned count);
    static OBB findOBB(const Array<Point*>& points);

    const Matrix& getBase() const { return m_base; }
    void setBase(const Matrix& base) { m_base = base; }

    /// The half widths of the smallest axis-aligned box around this one.
    Vector getAABBExtent() const { return m_base.abs().transform(getExtent()); }
    AABB getAABB() const { return AABB(getOrigin(), getAABBExtent()); }

    bool contains(const Point& point) const;
    bool contains(const OBB& other) const;

    bool intersects(const OBB& other) const;
    bool intersects(const AABB& other) const;
    bool intersects(const Plane& plane) const;

private:
    template <typename PointAt>
    static OBB fit(unsigned count, PointAt pointAt);

    /// The eigenvectors of a symmetric matrix as columns, in no particular order; the identity on failure.
    static Matrix solveEigen3(Matrix symmetric);

    Matrix m_base;
};

} // namespace vek
