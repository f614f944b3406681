#pragma once

#include "vek_frame.h"

#include <cstdint>

namespace vek {

/// A body's inertia matrix, with a record of its form that lets the common cases skip the matrix arithmetic.
///
/// The zero tensor stands for a body that nothing can turn: its inverse is zero too.
/// Operations that take the body's frame use only its base, and work in the parent space.
class VEK_API InertiaTensor {
    VEK_ALLOCATED(InertiaTensor)

public:
    enum class InertiaType : std::int32_t { Zero = 0, Uniform = 1, Diagonal = 2, General = 3 };

    constexpr InertiaTensor() = default;

    /// The same moment about every axis. The type is `Uniform` even for 0, whose inverse is then infinite.
    constexpr explicit InertiaTensor(float moment)
        : InertiaTensor(Matrix::diagonal(moment, moment, moment), InertiaType::Uniform) {}

    constexpr InertiaTensor(float xx, float yy, float zz) : InertiaTensor(Matrix::diagonal(xx, yy, zz)) {}

    /// The products of inertia become the matrix's elements as they are, without a change of sign.
    constexpr InertiaTensor(float xx, float yy, float zz, float xy, float xz, float yz)
        : InertiaTensor(Matrix(xx, xy, xz, xy, yy, yz, xz, yz, zz)) {}

    /// The matrix is taken to be symmetric: its lower triangle has no say in the type.
    constexpr explicit InertiaTensor(const Matrix& matrix) : m_matrix(matrix) { determineType(); }

    /// The type is not checked against the matrix.
    constexpr InertiaTensor(const Matrix& matrix, InertiaType type) : m_matrix(matrix), m_type(type) {}

    constexpr const Matrix& getMatrix() const { return m_matrix; }
    constexpr InertiaType getType() const { return m_type; }

    /// Whether no element exceeds `epsilon`. Negative elements pass.
    bool isZero() const;

    InertiaTensor getWorldTensor(const Frame& frame) const;
    InertiaTensor getWorldTensorInverted(const Frame& frame) const;

    /// The angular momentum that goes with an angular velocity.
    constexpr Vector transform(const Vector& v) const {
        if (m_type == InertiaType::Uniform)
            return v * m_matrix[0][0];
        return m_type == InertiaType::Zero ? Vector() : m_matrix.transform(v);
    }
    Vector transform(const Vector& v, const Frame& frame) const {
        return isIsotropic() ? transform(v) : getWorldTensor(frame).transform(v);
    }

    /// The angular velocity that goes with an angular momentum.
    Vector transformInverted(const Vector& v, const Frame& frame) const {
        if (m_type == InertiaType::Uniform)
            return v * (1 / m_matrix[0][0]);
        return m_type == InertiaType::Zero ? Vector() : getWorldTensorInverted(frame).transform(v);
    }

private:
    constexpr bool isIsotropic() const {
        return m_type == InertiaType::Zero || m_type == InertiaType::Uniform;
    }

    constexpr void determineType() {
        const Matrix& m = m_matrix;
        if (m[0][1] != 0 || m[0][2] != 0 || m[1][2] != 0)
            m_type = InertiaType::General;
        else if (m[0][0] != m[1][1] || m[1][1] != m[2][2])
            m_type = InertiaType::Diagonal;
        else
            m_type = m[0][0] == 0 ? InertiaType::Zero : InertiaType::Uniform;
    }

    Matrix m_matrix = Matrix::diagonal(0, 0, 0);
    InertiaType m_type = InertiaType::Zero;
};

} // namespace vek
