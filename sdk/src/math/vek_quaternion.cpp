/*
 * Converts rotation matrices to quaternions, quaternions to axis and angle, and interpolates
 * between two rotations. The conversions to an angle and the interpolation expect unit
 * quaternions.
 */
#include "vek_quaternion.h"

namespace vek {

Quaternion::Quaternion(const Matrix& rotation) {
    const Matrix& m = rotation;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        // The root is 2w, and each difference in `skew` is 4w times a component. A quarter turn
        // about z has trace 1, so w and z both come out as 0.707.
        const float root = std::sqrt(trace + 1);
        const Vector skew(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]);
        *this = Quaternion(0.5f * root, skew * (0.5f / root));
        return;
    }

    // With w at most 1/2, the largest of x, y and z is the safe one to divide by.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    // Cyclic order keeps the sign of w right in the last difference.
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1);
    const float s = 0.5f / root;
    Vector v;
    v[i] = 0.5f * root;
    v[j] = (m[j][i] + m[i][j]) * s;
    v[k] = (m[k][i] + m[i][k]) * s;
    *this = Quaternion((m[k][j] - m[j][k]) * s, v);
}

Quaternion Quaternion::normalize() const {
    const float lengthSquared = getLengthSquared();
    return lengthSquared > 0 ? *this * (1 / std::sqrt(lengthSquared)) : *this;
}

Quaternion::AxisAndAngle Quaternion::getAxisAndAngle() const {
    constexpr float smallestSine = 0.001f;
    // Rounding can push w slightly past 1, where the root and the arccosine have no real value.
    const float cosine = clamp(m_w, -1, 1);
    const float sine = std::sqrt(1 - square(cosine));
    // Below the limit the vector part is returned undivided, so the axis is then not of unit
    // length. The angle runs up to 2π: w = -0.5 gives 4π/3.
    return {sine < smallestSine ? vector() : vector() * (1 / sine), 2 * std::acos(cosine)};
}

Vector Quaternion::getRotationVector() const {
    const auto [axis, angle] = getAxisAndAngle();
    return axis * angle;
}

Quaternion Quaternion::slerp(const Quaternion& target, float t) const {
    // A quaternion and its negative are the same rotation, so the nearer of the two is the target.
    const bool isLongArc = (*this + target).getLengthSquared() < (*this - target).getLengthSquared();
    const Quaternion end = isLongArc ? target.negate() : target;

    const float cosine = dot(end);
    if (cosine + 1 <= epsilon)
        return *this * std::sin((1 - t) * pi) + end * std::sin(t * pi);

    const float angle = clampedAcos(cosine);
    // The sine would be 0 here, and its inverse infinite.
    if (angle == 0)
        return *this * (1 - t) + end * t;

    const float inverseSine = 1 / std::sin(angle);
    return *this * (std::sin((1 - t) * angle) * inverseSine) + end * (std::sin(t * angle) * inverseSine);
}

} // namespace vek
