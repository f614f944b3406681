#pragma once

#include "vek_direction.h"
#include "vek_matrix.h"
#include "vek_point.h"

namespace vek {

class AABB;
class LineSegment;
class OBB;
class Plane;
class Triangle;

/// Places one coordinate system in another: the local point p lies at base·p + origin in the parent.
///
/// The base is taken to be a rotation. Nothing enforces that; `orthonormalize` restores it.
class VEK_API Frame {
    VEK_ALLOCATED(Frame)

public:
    constexpr Frame() = default;
    constexpr explicit Frame(const Point& origin) : m_origin(origin) {}
    constexpr explicit Frame(const Matrix& base) : m_base(base) {}
    constexpr Frame(const Matrix& base, const Point& origin) : m_base(base), m_origin(origin) {}
    constexpr Frame(const Vector& xAxis, const Vector& yAxis, const Vector& zAxis, const Point& origin)
        : m_base(xAxis, yAxis, zAxis), m_origin(origin) {}

    constexpr const Matrix& getBase() const { return m_base; }
    constexpr void setBase(const Matrix& base) { m_base = base; }

    constexpr const Point& getOrigin() const { return m_origin; }
    constexpr void setOrigin(const Point& origin) { m_origin = origin; }
    constexpr void setOrigin(float x, float y, float z) { m_origin.set(x, y, z); }

    /// A local axis in the parent space: a column of the base, as it stands.
    constexpr Direction getAxis(unsigned index) const {
        return Direction(m_base.getColumnVector(static_cast<int>(index)), true);
    }
    constexpr Direction getXAxis() const { return getAxis(0); }
    constexpr Direction getYAxis() const { return getAxis(1); }
    constexpr Direction getZAxis() const { return getAxis(2); }

    constexpr bool operator==(const Frame& f) const { return m_origin == f.m_origin && m_base == f.m_base; }

    /// Moves the frame by an offset in the parent space.
    constexpr void translate(const Vector& offset) { m_origin += offset; }
    constexpr void translate(float x, float y, float z) { translate(Vector(x, y, z)); }

    /// Turns the frame about its own origin, by a rotation vector in the parent space.
    void rotate(const Vector& rotation) { m_base = m_base.rotate(rotation); }
    void rotate(float x, float y, float z) { rotate(Vector(x, y, z)); }

    /// Turns the frame about `pivot`, a point of the parent space.
    void rotate(const Vector& rotation, const Point& pivot);

    /// Makes the base a rotation again, keeping the direction of the x axis and the plane of x and y.
    /// A base that has neither becomes the identity.
    void orthonormalize();

    /// From this frame to its parent. A direction comes out with the length 1, unless it is zero.
    constexpr Point transformToParent(const Point& p) const { return m_origin + m_base.transform(Vector(p)); }
    constexpr Vector transformToParent(const Vector& v) const { return m_base.transform(v); }
    constexpr Direction transformToParent(const Direction& d) const {
        return d.isZero() ? Direction() : Direction(m_base.transform(d), true);
    }
    constexpr Frame transformToParent(const Frame& f) const {
        return {f.m_base * m_base, transformToParent(f.m_origin)};
    }
    Plane transformToParent(const Plane& plane) const;
    OBB transformToParent(const OBB& box) const;
    OBB transformToParent(const AABB& box) const;
    LineSegment transformToParent(const LineSegment& segment) const;
    Triangle transformToParent(const Triangle& triangle) const;

    /// From the parent to this frame. A direction comes out with the length 1, unless it is zero.
    constexpr Point transformToLocal(const Point& p) const { return Point(transformToLocal(p - m_origin)); }
    constexpr Vector transformToLocal(const Vector& v) const { return m_base.transformTransposed(v); }
    constexpr Direction transformToLocal(const Direction& d) const {
        return d.isZero() ? Direction() : Direction(m_base.transformTransposed(d), true);
    }
    constexpr Frame transformToLocal(const Frame& f) const {
        return {f.m_base * m_base.transpose(), transformToLocal(f.m_origin)};
    }
    Plane transformToLocal(const Plane& plane) const;
    OBB transformToLocal(const OBB& box) const;
    OBB transformToLocal(const AABB& box) const;
    LineSegment transformToLocal(const LineSegment& segment) const;
    Triangle transformToLocal(const Triangle& triangle) const;

private:
    Matrix m_base;
    Point m_origin;
};

/// Writes four lines: the origin, then the rows of the base.
VEK_API DebugStream& operator<<(DebugStream& stream, const Frame& frame);

} // namespace vek
