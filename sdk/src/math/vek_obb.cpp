/*
 * Fits oriented boxes to point sets and tests boxes for containment and overlap. Fitting takes its
 * axes from the eigenvectors of the points' scatter, then keeps the smaller of the box along those
 * axes and the axis-aligned one. The tests work in the box's own coordinates, where it is
 * axis-aligned about the origin and its extents are half-sizes. A base has to be a pure rotation,
 * because its transpose serves as its inverse.
 */
#include "vek_obb.h"

#include "math/vek_eigensystem.h"
#include "vek_array.h"
#include "vek_plane.h"

#include <algorithm>
#include <cmath>

namespace vek {
namespace {

// The cross product of two nearly parallel edges is all rounding noise. This much slack on every cosine keeps
// such an axis from separating boxes that overlap.
constexpr float parallelEdgeSlack = 1e-6f;

// The axis-aligned range of the coordinates added so far.
class Range {
public:
    void add(const Tuple& coordinates) {
        for (int axis = 0; axis < 3; ++axis) {
            m_minimum.set(axis, std::min(m_minimum.get(axis), coordinates.get(axis)));
            m_maximum.set(axis, std::max(m_maximum.get(axis), coordinates.get(axis)));
        }
    }

    Vector getCentre() const { return (m_minimum + m_maximum).scale(0.5f); }
    Vector getExtent() const { return (m_maximum - m_minimum).scale(0.5f).abs(); }

    float getVolume() const {
        const Vector size = m_maximum - m_minimum;
        return std::abs(size.getX() * size.getY() * size.getZ());
    }

private:
    // Starts inside out, so that the first point added sets both ends.
    Vector m_minimum{maxFloat, maxFloat, maxFloat};
    Vector m_maximum{-maxFloat, -maxFloat, -maxFloat};
};

// The third column is dropped and rebuilt from the first two, so a mirrored set of eigenvectors
// still gives a rotation.
Matrix makeRightHanded(const Matrix& axes) {
    const Vector x = axes.getColumnVector(0).normalize();
    const Vector y = axes.getColumnVector(1).normalize();
    return Matrix(x, y, x.cross(y).normalize());
}

// `box` in the coordinates of `reference`.
OBB relativeTo(const OBB& reference, const OBB& box) {
    const Matrix& base = reference.getBase();
    const Point centre(base.transformTransposed(box.getOrigin() - reference.getOrigin()));
    return OBB(box.getBase() * base.transpose(), centre, box.getExtent());
}

} // namespace

template <typename PointAt>
OBB OBB::fit(unsigned count, PointAt pointAt) {
    const PointSpread spread(count, pointAt);
    const Matrix base = makeRightHanded(solveEigen3(spread.scatter));

    Range fitted;
    Range aligned;
    for (unsigned i = 0; i < count; ++i) {
        fitted.add(base.transformTransposed(pointAt(i) - spread.mean));
        aligned.add(pointAt(i));
    }

    // Points spread evenly, such as the corners of a cube, leave the eigenvectors undetermined,
    // and the fitted box can then be larger than the aligned one. A tie keeps the fitted box.
    if (aligned.getVolume() < fitted.getVolume())
        return OBB(Matrix::identity(), Point(aligned.getCentre()), aligned.getExtent());
    // `fitted` was measured from the mean along the rotated axes, so its centre must be turned
    // back and shifted.
    return OBB(base, spread.mean + base.transform(fitted.getCentre()), fitted.getExtent());
}

OBB OBB::findOBB(const Point* points, unsigned count) {
    return fit(count, [points](unsigned i) { return points[i]; });
}

OBB OBB::findOBB(const Array<Point*>& points) {
    return fit(points.getCount(), [&points](unsigned i) { return *points[i]; });
}

Matrix OBB::solveEigen3(Matrix symmetric) {
    std::optional<EigenSystem> system = EigenSystem::of(symmetric);
    if (!system)
        return Matrix::identity();
    system->vectors[0] = -system->vectors[0];
    return system->getVectorsAsColumns();
}

bool OBB::contains(const Point& point) const {
    return AABB(getExtent()).contains(Point(m_base.transformTransposed(point - getOrigin())));
}

bool OBB::contains(const OBB& other) const {
    // An axis-aligned box holds all corners of another box just when it holds the aligned box around them.
    return AABB(getExtent()).contains(relativeTo(*this, other).getAABB());
}

// A separating axis test: the boxes are apart if, along some axis, their centres lie farther apart
// than the sum of their radii. The 15 candidates are the three axes of each box and the nine cross
// products between them. Boxes that just touch count as overlapping.
bool OBB::intersects(const OBB& other) const {
    const OBB local = relativeTo(*this, other);
    const Vector offset(local.getOrigin());
    const Vector& a = getExtent();
    const Vector& b = other.getExtent();

    // Entry [j][i] is the cosine between the other box's axis j and this box's axis i.
    Vector cosines[3];
    Vector spans[3];
    for (int j = 0; j < 3; ++j) {
        cosines[j] = local.getBase().getColumnVector(j);
        spans[j] = cosines[j].abs() + Vector(parallelEdgeSlack, parallelEdgeSlack, parallelEdgeSlack);
    }
    const auto overlaps = [](float distance, float radii) { return std::abs(distance) <= radii; };

    for (int i = 0; i < 3; ++i) {
        if (!overlaps(offset[i], a[i] + b.dot(spans[0][i], spans[1][i], spans[2][i])))
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        if (!overlaps(offset.dot(cosines[j]), a.dot(spans[j]) + b[j]))
            return false;
    }
    // This box's axis i crossed with the other's axis j. The product needs no normalizing, since
    // its length scales both sides of the comparison. For i = j = 0 and c = cosines[0] it is (0,
    // -c[2], c[1]), hence the distance offset[2] * c[1] - offset[1] * c[2].
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float radiusA = a[i1] * spans[j][i2] + a[i2] * spans[j][i1];
            const float radiusB = b[j1] * spans[j2][i] + b[j2] * spans[j1][i];
            if (!overlaps(offset[i2] * cosines[j][i1] - offset[i1] * cosines[j][i2], radiusA + radiusB))
                return false;
        }
    }
    return true;
}

bool OBB::intersects(const AABB& other) const {
    return intersects(OBB(Matrix::identity(), other.getOrigin(), other.getExtent()));
}

bool OBB::intersects(const Plane& plane) const {
    // The box's reach along the normal: half-sizes (1, 2, 3) and a local normal of (0, 0.6, 0.8)
    // give 1.2 + 2.4 = 3.6.
    const Vector localNormal = m_base.transformTransposed(Vector(plane.getNormal()));
    return plane.getDistanceTo(getOrigin()) <= localNormal.abs().dot(getExtent());
}

} // namespace vek
