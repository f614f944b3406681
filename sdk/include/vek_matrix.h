#pragma once

#include "vek_point.h"
#include "vek_vector.h"

namespace vek {

/// A 3 by 3 matrix that acts on column vectors. The columns of a rotation are the images of the axes.
///
/// Products read in the order of application: `a * b` applies `a` first, so as a formula it is B·A.
/// Indexes run from 0 to 2 and are not checked.
class VEK_API Matrix {
    VEK_ALLOCATED(Matrix)

public:
    /// The identity.
    constexpr Matrix() : Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

    /// Without `identity`, the elements are left unset.
    explicit Matrix(bool identity) {
        if (identity)
            setIdentity();
    }

    /// The elements, row by row.
    constexpr Matrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                     float m22)
        : m_rows{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}
    constexpr explicit Matrix(const float m[3][3])
        : Matrix(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]) {}

    /// The three columns.
    constexpr Matrix(const Vector& x, const Vector& y, const Vector& z)
        : Matrix(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]) {}

    static constexpr Matrix identity() { return {}; }
    static constexpr Matrix diagonal(float x, float y, float z) { return {x, 0, 0, 0, y, 0, 0, 0, z}; }

    /// A right-handed orthonormal basis whose first column points along `xAxis`.
    /// The zero vector gives the identity.
    static Matrix createONBase(const Vector& xAxis);

    constexpr void setIdentity() { *this = identity(); }

    /// An element is `matrix[row][column]`.
    constexpr const float* operator[](int row) const { return m_rows[row]; }
    constexpr float* operator[](int row) { return m_rows[row]; }

    constexpr Vector getRowVector(int row) const { return Vector(m_rows[row]); }
    constexpr Vector getColumnVector(int column) const {
        return {m_rows[0][column], m_rows[1][column], m_rows[2][column]};
    }
    constexpr void setColumnVector(int column, const Vector& v) {
        for (int row = 0; row < 3; ++row)
            m_rows[row][column] = v[row];
    }

    constexpr bool operator==(const Matrix& m) const {
        return row0() == m.row0() && row1() == m.row1() && row2() == m.row2();
    }

    constexpr Matrix operator-() const { return fromRows(-row0(), -row1(), -row2()); }
    constexpr Matrix operator+(const Matrix& m) const {
        return fromRows(row0() + m.row0(), row1() + m.row1(), row2() + m.row2());
    }
    constexpr Matrix operator-(const Matrix& m) const {
        return fromRows(row0() - m.row0(), row1() - m.row1(), row2() - m.row2());
    }
    constexpr Matrix& operator+=(const Matrix& m) { return *this = *this + m; }
    constexpr Matrix& operator-=(const Matrix& m) { return *this = *this - m; }

    /// The matrix that applies this one, and then `next`.
    constexpr Matrix operator*(const Matrix& next) const {
        return fromRows(transformTransposed(next.row0()), transformTransposed(next.row1()),
                        transformTransposed(next.row2()));
    }
    constexpr Matrix operator*(float s) const { return scale(s); }
    constexpr Matrix scale(float s) const { return fromRows(row0() * s, row1() * s, row2() * s); }

    [[nodiscard]] constexpr Matrix transpose() const { return {row0(), row1(), row2()}; }

    /// The absolute value of each element.
    /// Of a rotation, it maps a box's half extents to those of its bounds.
    Matrix abs() const { return fromRows(row0().abs(), row1().abs(), row2().abs()); }

    constexpr float getDeterminant() const {
        const auto& m = m_rows;
        return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
               m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
    }

    /// The inverse; the identity when the determinant is exactly 0.
    [[nodiscard]] constexpr Matrix invert() const {
        const float determinant = getDeterminant();
        if (determinant == 0)
            return identity();
        const Matrix adjugate(row1().cross(row2()), row2().cross(row0()), row0().cross(row1()));
        return adjugate.scale(1 / determinant);
    }

    /// M·v. A point turns about the origin.
    constexpr Vector transform(const Vector& v) const {
        return {row0().dot(v), row1().dot(v), row2().dot(v)};
    }
    constexpr Point transform(const Point& p) const { return Point(transform(Vector(p))); }

    /// Mᵀ·v, which undoes a rotation.
    constexpr Vector transformTransposed(const Vector& v) const {
        return row0() * v[0] + row1() * v[1] + row2() * v[2];
    }
    constexpr Point transformTransposed(const Point& p) const {
        return Point(transformTransposed(Vector(p)));
    }

    /// This orientation followed by a right-handed turn about `rotation`, by its length in radians.
    /// The rotation vector is given in the parent space.
    [[nodiscard]] Matrix rotate(const Vector& rotation) const;

    /// Whether the columns are of unit length and at right angles, to about one percent.
    bool isOrthonormalized() const;

    /// The axis of this rotation times its angle, which is at most pi.
    /// Rotations below 0.002 radians come out as almost zero.
    Vector getRotationVector() const;

    /// The rotation, in the parent space, that carries this orientation onto `target`.
    Vector getRotationVectorTo(const Matrix& target) const {
        return (transpose() * target).getRotationVector();
    }

private:
    static constexpr Matrix fromRows(const Vector& a, const Vector& b, const Vector& c) {
        return {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
    }

    constexpr Vector row0() const { return getRowVector(0); }
    constexpr Vector row1() const { return getRowVector(1); }
    constexpr Vector row2() const { return getRowVector(2); }

    float m_rows[3][3];
};

} // namespace vek
