#pragma once

#include "vek_matrix.h"

namespace vek {

/// A rotation by the angle θ about the unit axis a, held as (cos θ/2, a·sin θ/2).
///
/// The library keeps its own orientations as matrices; this class is for hosts that do not.
class VEK_API Quaternion {
public:
    /// All zero, which is not a rotation.
    constexpr Quaternion() = default;
    constexpr Quaternion(float w, float x, float y, float z) : m_w(w), m_x(x), m_y(y), m_z(z) {}

    /// The pure quaternion (0, v). For a rotation vector, see `setFromRotationVector`.
    constexpr explicit Quaternion(const Vector& v) : Quaternion(0, v) {}

    explicit Quaternion(const Matrix& rotation);

    constexpr float getW() const { return m_w; }
    constexpr float getX() const { return m_x; }
    constexpr float getY() const { return m_y; }
    constexpr float getZ() const { return m_z; }

    constexpr bool operator==(const Quaternion&) const = default;

    constexpr Quaternion operator+(const Quaternion& q) const { return {m_w + q.m_w, vector() + q.vector()}; }
    constexpr Quaternion operator-(const Quaternion& q) const { return {m_w - q.m_w, vector() - q.vector()}; }
    constexpr Quaternion operator*(float s) const { return {m_w * s, vector() * s}; }

    /// The Hamilton product. Unlike a product of matrices, it applies `q` first.
    constexpr Quaternion operator*(const Quaternion& q) const {
        const Vector u = vector();
        const Vector v = q.vector();
        return {m_w * q.m_w - u.dot(v), m_w * v + q.m_w * u + u.cross(v)};
    }
    constexpr Quaternion operator*=(const Quaternion& q) { return *this = *this * q; }

    constexpr Quaternion getConjugate() const { return {m_w, -vector()}; }
    [[nodiscard]] constexpr Quaternion negate() const { return {-m_w, -vector()}; }

    /// A copy of unit length. The zero quaternion stays zero.
    [[nodiscard]] Quaternion normalize() const;

    /// Rotates about the origin, if this quaternion is of unit length.
    constexpr Vector transform(const Vector& v) const {
        return (*this * Quaternion(v) * getConjugate()).vector();
    }
    constexpr Point transform(const Point& p) const { return Point(transform(Vector(p))); }

    /// Becomes the right-handed turn about `rotation`, by its length in radians.
    void setFromRotationVector(const Vector& rotation) {
        const float halfAngle = rotation.getLength() * 0.5f;
        *this = Quaternion(std::cos(halfAngle), rotation.normalize() * std::sin(halfAngle));
    }

    /// The axis times the angle, which exceeds pi when w is negative.
    /// Rotations below 0.002 radians come out as almost zero.
    Vector getRotationVector() const;

    /// The same rotation, if this quaternion is of unit length.
    constexpr Matrix getMatrix() const {
        const auto [w, x, y, z] = *this;
        return {Vector(1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y)),
                Vector(2 * (x * y - w * z), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + w * x)),
                Vector(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * x * x - 2 * y * y)};
    }

    /// The rotation at the fraction `t` of the shorter arc from this one to `target`.
    Quaternion slerp(const Quaternion& target, float t) const;

private:
    friend class Matrix;

    struct AxisAndAngle {
        Vector axis;
        float angle;
    };

    constexpr Quaternion(float w, const Vector& v) : Quaternion(w, v[0], v[1], v[2]) {}

    constexpr Vector vector() const { return {m_x, m_y, m_z}; }
    constexpr float dot(const Quaternion& q) const {
        return m_w * q.m_w + m_x * q.m_x + m_y * q.m_y + m_z * q.m_z;
    }
    constexpr float getLengthSquared() const { return dot(*this); }
    AxisAndAngle getAxisAndAngle() const;

    float m_w = 0;
    float m_x = 0;
    float m_y = 0;
    float m_z = 0;
};

} // namespace vek
