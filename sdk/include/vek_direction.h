#pragma once

#include "vek_vector.h"

namespace vek {

/// A unit vector that remembers the length of the vector it was made from. It converts to a `Vector`.
///
/// A vector shorter than `epsilon` gives the zero direction, which points along x and has the length 0.
class VEK_API Direction {
    VEK_ALLOCATED(Direction)

public:
    /// The zero direction.
    constexpr Direction() = default;

    /// With `normalized` set, the components are taken as they are and the length is recorded as 1.
    constexpr Direction(float x, float y, float z, bool normalized = false)
        : m_unit{x, y, z}, m_originalLength(1) {
        if (!normalized)
            normalize();
    }
    constexpr explicit Direction(const float* xyz, bool normalized = false)
        : Direction(xyz[0], xyz[1], xyz[2], normalized) {}
    constexpr explicit Direction(const Tuple& t, bool normalized = false)
        : Direction(t[0], t[1], t[2], normalized) {}

    constexpr void set(float x, float y, float z, bool normalized = false) {
        *this = Direction(x, y, z, normalized);
    }
    constexpr void set(const Tuple& t, bool normalized = false) { *this = Direction(t, normalized); }
    constexpr void setZero() { *this = Direction(); }

    constexpr float get(unsigned index) const { return m_unit[index]; }
    constexpr float getX() const { return m_unit[0]; }
    constexpr float getY() const { return m_unit[1]; }
    constexpr float getZ() const { return m_unit[2]; }
    constexpr float operator[](int index) const { return m_unit[index]; }

    constexpr float getOriginalLength() const { return m_originalLength; }
    constexpr bool isZero() const { return m_originalLength == 0; }

    constexpr operator Vector() const { return toVector(); }

    /// Compares the components exactly, and ignores the original lengths.
    constexpr bool operator==(const Direction& d) const { return toVector() == d.toVector(); }

    /// The result has the length 1, so the reverse of the zero direction is not zero.
    constexpr Direction operator-() const { return Direction(-toVector(), true); }

    constexpr Vector operator+(const Vector& v) const { return toVector() + v; }
    constexpr Vector operator-(const Vector& v) const { return toVector() - v; }
    constexpr Vector operator*(float s) const { return scale(s); }

    constexpr Vector scale(float s) const { return toVector().scale(s); }
    constexpr Vector multiplyComponentWise(const Tuple& t) const {
        return toVector().multiplyComponentWise(t);
    }
    Vector abs() const { return toVector().abs(); }

    constexpr float dot(const Tuple& t) const { return toVector().dot(t); }
    constexpr float dot(float x, float y, float z) const { return toVector().dot(x, y, z); }
    constexpr Vector cross(const Vector& v) const { return toVector().cross(v); }
    constexpr Vector cross(float x, float y, float z) const { return toVector().cross(x, y, z); }

    /// The parts of `v` along and across this direction.
    constexpr Vector getProjection(const Vector& v) const { return scale(dot(v)); }
    constexpr Vector getPerpendicularProjection(const Vector& v) const { return v - getProjection(v); }

    /// Some direction at a right angle to this one; the x axis for the zero direction.
    Direction getPerpendicular() const {
        if (isZero())
            return {1, 0, 0, true};
        constexpr float nearlyAlongX = 0.8f;
        return Direction(std::abs(getX()) > nearlyAlongX ? cross(0, 0, -1) : cross(1, 0, 0));
    }

    /// A copy of length 1, turned right-handedly about `rotation` by its length in radians.
    /// The zero direction stays zero.
    [[nodiscard]] Direction rotate(const Vector& rotation) const;

    /// In radians, from 0 to pi; 0 when this direction or `v` is zero.
    float getAngleTo(const Vector& v) const {
        const float length = v.getLength();
        return isZero() || length == 0 ? 0 : clampedAcos(dot(v) / length);
    }

    /// In radians, from 0 to pi. Here a zero direction counts as the x axis.
    float getAngleTo(const Direction& d) const { return clampedAcos(dot(d)); }

protected:
    void normalize() {
        const float lengthSquared = toVector().getLengthSquared();
        if (lengthSquared < square(epsilon)) {
            setZero();
            return;
        }
        m_originalLength = std::sqrt(lengthSquared);
        const float inverseLength = 1 / m_originalLength;
        m_unit[0] *= inverseLength;
        m_unit[1] *= inverseLength;
        m_unit[2] *= inverseLength;
    }

private:
    constexpr Vector toVector() const { return Vector(m_unit); }

    float m_unit[3] = {1, 0, 0};
    float m_originalLength = 0;
};

} // namespace vek
