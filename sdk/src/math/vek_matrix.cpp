/*
 * Builds and checks orthonormal bases and applies rotations given as vectors. Rotation vectors are
 * turned into matrices and read back from them by way of quaternions.
 */
#include "vek_matrix.h"

#include "vek_direction.h"
#include "vek_quaternion.h"

namespace vek {

namespace {

// Divides by the largest of the quaternion's components, or by w while that is safely above zero.
Quaternion extractQuaternion(const Matrix& m) {
    constexpr float smallestTrace = 0.01f;
    // For a rotation matrix this is 4w², so the test below asks for w above 0.05. A half turn
    // about x has the diagonal 1, -1, -1 and gives 0; i is then 0, the divisor 4 and the result
    // (0, 1, 0, 0).
    const float trace = m[0][0] + m[1][1] + m[2][2] + 1;
    if (trace > smallestTrace) {
        const float s = 0.5f / std::sqrt(trace);
        return {0.25f / s, (m[2][1] - m[1][2]) * s, (m[0][2] - m[2][0]) * s, (m[1][0] - m[0][1]) * s};
    }

    const int i = m[0][0] > m[1][1] && m[0][0] > m[2][2] ? 0 : m[1][1] > m[2][2] ? 1 : 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float divisor = 2 * std::sqrt(1 + m[i][i] - m[j][j] - m[k][k]);
    Vector v;
    v[i] = divisor / 4;
    v[j] = (m[i][j] + m[j][i]) / divisor;
    v[k] = (m[i][k] + m[k][i]) / divisor;
    return {(m[k][j] - m[j][k]) / divisor, v[0], v[1], v[2]};
}

} // namespace

Matrix Matrix::createONBase(const Vector& xAxis) {
    if (xAxis.getLength() == 0)
        return identity();
    const Direction x(xAxis.normalize(), true);
    const Direction y = x.getPerpendicular();
    return {x, y, x.cross(y)};
}

Matrix Matrix::rotate(const Vector& rotation) const {
    if (rotation.getLengthSquared() == 0)
        return *this;
    Quaternion turn;
    turn.setFromRotationVector(rotation);
    return *this * turn.getMatrix();
}

bool Matrix::isOrthonormalized() const {
    constexpr float lengthTolerance = 0.01f;
    // Bounds the sum of the three dot products' magnitudes, not each one: three of 0.02 fail
    // together.
    constexpr float skewTolerance = 0.03f;
    const auto isUnit = [](const Vector& v) { return std::abs(v.getLength() - 1) <= lengthTolerance; };

    const Vector x = getColumnVector(0);
    const Vector y = getColumnVector(1);
    const Vector z = getColumnVector(2);
    return isUnit(x) && isUnit(y) && isUnit(z) &&
           std::abs(x.dot(y)) + std::abs(x.dot(z)) + std::abs(y.dot(z)) <= skewTolerance;
}

Vector Matrix::getRotationVector() const {
    const auto [axis, angle] = extractQuaternion(*this).getAxisAndAngle();
    // Turns of pi or more go the other way round, which keeps the length at most pi: 3/2 pi about
    // z becomes pi/2 about -z.
    return angle >= pi ? -axis * (twoPi - angle) : axis * angle;
}

} // namespace vek
