/*
 * Gives positions their own arithmetic on top of the shared three-component base, so that the
 * compiler tells positions and displacements apart. The operators delegate to the base and wrap
 * its result in the proper type; the distance and midpoint helpers all go through `getVectorTo`.
 */
#pragma once

#include "vek_vector.h"

namespace vek {

/// A position. Points move by vectors, and differ by one.
class VEK_API Point : public Tuple {
    VEK_ALLOCATED(Point)

public:
    constexpr Point() = default;
    constexpr Point(float x, float y, float z) : Tuple(x, y, z) {}
    constexpr explicit Point(const float* xyz) : Tuple(xyz) {}

    /// Of a vector, this is the point it reaches from the origin.
    constexpr explicit Point(const Tuple& tuple) : Tuple(tuple) {}

    constexpr Point operator+(const Vector& v) const { return Point(Tuple::operator+(v)); }
    constexpr Point operator-(const Vector& v) const { return Point(Tuple::operator-(v)); }
    // The operand picks the overload: taking away a vector moves the point, taking away a point
    // yields the displacement from `p` to this one.
    constexpr Vector operator-(const Point& p) const { return Vector(Tuple::operator-(p)); }
    constexpr Point operator*(float s) const { return scale(s); }
    // The downcast holds because the base operator hands back this same object.
    constexpr Point& operator+=(const Vector& v) { return static_cast<Point&>(Tuple::operator+=(v)); }
    constexpr Point& operator-=(const Vector& v) { return static_cast<Point&>(Tuple::operator-=(v)); }

    constexpr Point scale(float s) const { return Point(Tuple::scale(s)); }
    constexpr Point multiplyComponentWise(const Tuple& t) const {
        return Point(Tuple::multiplyComponentWise(t));
    }

    /// The reciprocal of each coordinate; a zero becomes infinite.
    constexpr Point invert() const { return Point(Tuple::invert()); }

    constexpr Vector getVectorTo(const Point& p) const { return p - *this; }
    constexpr Vector getVectorTo(float x, float y, float z) const { return getVectorTo(Point(x, y, z)); }
    // Goes by way of the displacement, since two points cannot be added: from (2, 0, 0) to (6, 0,
    // 0) it adds half of (4, 0, 0), giving (4, 0, 0).
    constexpr Point getMidpointTo(const Point& p) const { return *this + getVectorTo(p) * 0.5f; }

    float getDistanceTo(const Point& p) const { return getVectorTo(p).getLength(); }
    float getDistanceTo(float x, float y, float z) const { return getDistanceTo(Point(x, y, z)); }
    // Enough for comparing distances, but a limit must be squared too: an offset of (1, 2, 2)
    // gives 9, for a distance of 3.
    constexpr float getSquaredDistanceTo(const Point& p) const { return getVectorTo(p).getLengthSquared(); }
    constexpr float getSquaredDistanceTo(float x, float y, float z) const {
        return getSquaredDistanceTo(Point(x, y, z));
    }
};

} // namespace vek
