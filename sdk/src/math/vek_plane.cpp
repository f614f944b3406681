/*
 * Fits a plane to points, intersects it with lines, and compares and normalizes planes. The fit
 * passes through the mean of the points, and its normal is the direction in which they vary least.
 */
#include "vek_plane.h"

#include "math/vek_eigensystem.h"

#include <algorithm>

namespace vek {

Plane::Plane(const Point* points, int count) {
    // Stays in force on each path that finds no plane: fewer than three points, or points that
    // practically coincide.
    setInvalid();
    if (count < 3)
        return;

    const PointSpread spread(static_cast<unsigned>(count), [points](unsigned i) { return points[i]; });
    Point variances;
    const Matrix axes = solveEigen3(spread.scatter.scale(1.0f / static_cast<float>(count)), variances);
    if (variances.getMagnitude() > epsilon)
        *this = Plane(spread.mean, axes.getColumnVector(2));
}

// `t` is the fraction of the way from `from` to `to`, and may lie outside [0, 1] because the line
// is unbounded. From 3 above the plane to 1 below it, -3 / -4 gives 0.75. When the result is
// false, `t` is not written.
bool Plane::getLineIntersection(const Point& from, Point to, float* t) const {
    const float rise = (to - from).dot(m_x, m_y, m_z);
    if (std::abs(rise) < epsilon)
        return false;
    if (t)
        *t = -getNormalProjection(from) / rise;
    return true;
}

bool Plane::isEpsilonParallellTo(const Plane& other, float tolerance) const {
    return std::abs(m_x - other.m_x) < tolerance && std::abs(m_y - other.m_y) < tolerance &&
           std::abs(m_z - other.m_z) < tolerance;
}

bool Plane::epsilonEquals(const Plane& other, float tolerance) const {
    return isEpsilonParallellTo(other, tolerance) && std::abs(m_d - other.m_d) < tolerance;
}

void Plane::normalize() {
    const float squaredLength = m_x * m_x + m_y * m_y + m_z * m_z;
    if (squaredLength <= 0.0f)
        return setInvalid();

    // The offset shrinks along with the normal, so the plane stays put: (0, 0, 2, -6) becomes (0,
    // 0, 1, -3).
    const float scale = 1.0f / std::sqrt(squaredLength);
    m_x *= scale;
    m_y *= scale;
    m_z *= scale;
    m_d *= scale;
}

// Sorts the eigenvalues in descending order, each vector moving with its value. Without a
// solution, `eigenvalues` is not written.
Matrix Plane::solveEigen3(Matrix symmetric, Point& eigenvalues) {
    std::optional<EigenSystem> system = EigenSystem::of(symmetric);
    if (!system)
        return Matrix::identity();

    float* const values = system->values;
    bool oddSwaps = false;
    for (int place = 0; place < 2; ++place) {
        const auto largest = std::max_element(values + place, values + 3) - values;
        if (largest != place) {
            std::swap(values[place], values[largest]);
            std::swap(system->vectors[place], system->vectors[largest]);
            oddSwaps = !oddSwaps;
        }
    }
    // Each swap mirrors the set of vectors. Negating one after an even number of swaps makes the
    // handedness of the result independent of the sorting.
    if (!oddSwaps)
        system->vectors[0] = -system->vectors[0];

    eigenvalues = Point(values);
    return system->getVectorsAsColumns();
}

} // namespace vek
