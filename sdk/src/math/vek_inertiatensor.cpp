/*
 * Carries a body's inertia tensor into world space, directly or inverted, with shortcuts by type.
 * A uniform tensor is the same in every orientation, so the frame is not applied to it.
 */
#include "vek_inertiatensor.h"

namespace vek {

namespace {

// R·M·Rᵀ: into the body's frame, through the tensor, and out again.
Matrix toParent(const Matrix& tensor, const Frame& frame) {
    return frame.getBase().transpose() * tensor * frame.getBase();
}

Matrix invertDiagonal(const Matrix& m) {
    // One division serves all three entries, none of which may be zero: for 2, 4 and 5 the factor
    // is 1/40, and the first result is 4·5/40 = 0.5.
    const float inverseDeterminant = 1 / (m[0][0] * m[1][1] * m[2][2]);
    return Matrix::diagonal(m[1][1] * m[2][2] * inverseDeterminant, m[0][0] * m[2][2] * inverseDeterminant,
                            m[0][0] * m[1][1] * inverseDeterminant);
}

} // namespace

bool InertiaTensor::isZero() const {
    if (m_type == InertiaType::Zero)
        return true;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (m_matrix[row][column] > epsilon)
                return false;
    return true;
}

InertiaTensor InertiaTensor::getWorldTensor(const Frame& frame) const {
    if (m_type == InertiaType::Zero)
        return {};
    return m_type == InertiaType::Uniform ? *this : InertiaTensor(toParent(m_matrix, frame));
}

InertiaTensor InertiaTensor::getWorldTensorInverted(const Frame& frame) const {
    switch (m_type) {
    case InertiaType::Zero:
        // A zero tensor has no inverse and stays zero.
        return {};
    case InertiaType::Uniform:
        return InertiaTensor(1 / m_matrix[0][0]);
    case InertiaType::Diagonal:
        // With an orthonormal base, inverting before the rotation gives the same tensor without a
        // general inverse. Rotation can fill the off-diagonal elements, hence the type.
        return {toParent(invertDiagonal(m_matrix), frame), InertiaType::General};
    default:
        return InertiaTensor(toParent(m_matrix, frame).invert());
    }
}

} // namespace vek
