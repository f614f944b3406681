/*
 * Rotates a vector by way of a matrix turned from the identity.
 */
#include "vek_vector.h"

#include "vek_matrix.h"

namespace vek {

Vector Vector::rotate(const Vector& rotation) const {
    return Matrix::identity().rotate(rotation).transform(*this);
}

} // namespace vek
