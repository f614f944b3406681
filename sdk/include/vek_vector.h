#pragma once

#include "vek_tuple.h"

namespace vek {

/// A free vector: a displacement, a velocity, a force or a rotation vector.
///
/// Only the setters and the compound assignments change a vector; everything else returns a new one.
class VEK_API Vector : public Tuple {
    VEK_ALLOCATED(Vector)

public:
    constexpr Vector() = default;
    constexpr Vector(float x, float y, float z) : Tuple(x, y, z) {}
    constexpr explicit Vector(const float* xyz) : Tuple(xyz) {}

    /// Of a point, this is the vector from the origin to it.
    constexpr explicit Vector(const Tuple& tuple) : Tuple(tuple) {}

    constexpr Vector operator-() const { return Vector(Tuple::operator-()); }
    constexpr Vector operator+(const Vector& v) const { return Vector(Tuple::operator+(v)); }
    constexpr Vector operator-(const Vector& v) const { return Vector(Tuple::operator-(v)); }
    constexpr Vector operator*(float s) const { return scale(s); }
    constexpr Vector& operator+=(const Vector& v) { return static_cast<Vector&>(Tuple::operator+=(v)); }
    constexpr Vector& operator-=(const Vector& v) { return static_cast<Vector&>(Tuple::operator-=(v)); }
    constexpr Vector& operator*=(float s) { return *this = scale(s); }

    constexpr Vector scale(float s) const { return Vector(Tuple::scale(s)); }
    constexpr Vector multiplyComponentWise(const Tuple& t) const {
        return Vector(Tuple::multiplyComponentWise(t));
    }
    Vector abs() const { return Vector(Tuple::abs()); }

    /// The reciprocal of each component; a zero becomes infinite.
    constexpr Vector invert() const { return Vector(Tuple::invert()); }

    constexpr float dot(const Tuple& t) const { return Tuple::dot(t); }
    constexpr float dot(float x, float y, float z) const { return dot(Vector(x, y, z)); }
    constexpr Vector cross(const Vector& v) const { return Vector(Tuple::cross(v)); }
    constexpr Vector cross(float x, float y, float z) const { return cross(Vector(x, y, z)); }

    float getLength() const { return getMagnitude(); }
    constexpr float getLengthSquared() const { return getMagnitudeSquared(); }

    /// A copy of unit length. The zero vector gives (1, 0, 0).
    [[nodiscard]] Vector normalize() const { return Vector(Tuple::normalize()); }

    /// The part of `v` along this vector; zero when this vector is zero.
    constexpr Vector getProjection(const Vector& v) const {
        const float lengthSquared = getLengthSquared();
        return lengthSquared <= 0 ? Vector() : scale(dot(v) / lengthSquared);
    }

    /// The part of `v` across this vector; all of `v` when this vector is zero.
    constexpr Vector getPerpendicularProjection(const Vector& v) const { return v - getProjection(v); }

    /// A copy turned right-handedly about `rotation`, by its length in radians.
    [[nodiscard]] Vector rotate(const Vector& rotation) const;

    /// In radians, from 0 to pi; 0 when either vector is zero.
    float getAngleTo(const Vector& v) const {
        const float lengths = getLength() * v.getLength();
        return lengths == 0 ? 0 : clampedAcos(dot(v) / lengths);
    }
};

constexpr Vector operator*(float s, const Vector& v) {
    return v.scale(s);
}

} // namespace vek
