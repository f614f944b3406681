#include "rigidbody/vek_rbheightfieldrounddetector.h"

#include "rigidbody/vek_rbheightfieldgeometry.h"

#include <algorithm>
#include <span>

namespace vek {
namespace {

/// The cells of one direction of a grid that lie under a sphere. There are none when `first` exceeds `last`.
struct CellRange {
    CellRange(unsigned resolution, float size, float centre, float radius) {
        const auto cellCount = static_cast<float>(resolution - 1);
        origin = -0.5f * size;
        cellSize = size / cellCount;

        const auto cellAt = [&](float offset) {
            return static_cast<int>(clamp((centre - origin + offset) * (cellCount / size), -1, cellCount));
        };
        first = std::max(cellAt(-radius), 0);
        last = std::min(cellAt(radius), static_cast<int>(resolution) - 2);
    }

    float getStart(int cell) const { return origin + static_cast<float>(cell) * cellSize; }

    float origin;
    float cellSize;
    int first;
    int last;
};

/// A cell in the field's space. `h10` is one step along x from `h00`, which is at (x, z). The near triangle
/// has that corner, and the far one has `h11`.
struct Cell {
    float x, z;
    float width, depth;
    float h00, h10, h01, h11;

    /// Writes the points of the cell that are nearest to `point`, and returns their number. A cell answers
    /// for its two near sides and the corner between them; the far ones belong to its neighbours.
    unsigned closestPoints(const Point& point, Point (&closest)[2]) const {
        const Point nearCorner(x, h00, z);
        const Vector nearX(width, h10 - h00, 0);
        const Vector nearZ(0, h01 - h00, depth);
        const Vector onNear = nearX.cross(nearZ).getPerpendicularProjection(point - nearCorner);
        const float fx = onNear.getX() / width;
        const float fz = onNear.getZ() / depth;
        if (fx > 1 || fz >= 1)
            return 0;
        if (fx < 0 || fz < 0) {
            closest[0] = nearCorner + nearX * std::max(fx, 0.f) + nearZ * std::max(fz, 0.f);
            return 1;
        }

        const Point farCorner(x + width, h11, z + depth);
        const Vector farX(-width, h01 - h11, 0);
        const Vector farZ(0, h10 - h11, -depth);
        const Vector onFar = farX.cross(farZ).getPerpendicularProjection(point - farCorner);
        const float gx = -onFar.getX() / width;
        const float gz = -onFar.getZ() / depth;

        // In a valley the point can face both triangles; on a ridge it faces one, or else the diagonal.
        const bool isValley = h01 + h10 - h00 - h11 < 0;
        unsigned count = 0;
        if (fx + fz <= 1)
            closest[count++] = nearCorner + onNear;
        if (isValley ? gx + gz <= 1 : count == 0 && gx + gz < 1)
            closest[count++] = farCorner + onFar;
        if (!isValley && count == 0)
            closest[count++] = farCorner + (farX * (gx - gz + 1) + farZ * (gz - gx + 1)) * 0.5f;
        return count;
    }
};

} // namespace

void RBHeightFieldRoundDetector::onInsert() {
    putSecond(ElementId::HeightField);
    RBMultipleContactCollisionDetector::onInsert();
}

void RBHeightFieldRoundDetector::handleSphere(const Frame& fieldFrame, const Point& centre, float radius,
                                              float dt) {
    const auto& field = getGeometry2<RBHeightFieldGeometry>();
    if (!getModule() || !field.hasCells())
        return;

    const CellRange columns(field.getXResolution(), field.getXSize(), centre.getX(), radius);
    const CellRange rows(field.getZResolution(), field.getZSize(), centre.getZ(), radius);
    const bool mayMeet = !passesOver(fieldFrame, centre, radius, dt);
    for (int j = rows.first; j <= rows.last; ++j) {
        const float* row = field.getHeightFieldData() + static_cast<unsigned>(j) * field.getXResolution();
        const float* nextRow = row + field.getXResolution();
        for (int i = columns.first; i <= columns.last; ++i) {
            const Cell cell{columns.getStart(i), rows.getStart(j), columns.cellSize, rows.cellSize, row[i],
                            row[i + 1],          nextRow[i],       nextRow[i + 1]};
            Point points[2];
            for (const Point& closest : std::span(points, cell.closestPoints(centre, points)))
                handleClosestPoint(fieldFrame, closest, centre, radius, mayMeet ? dt : 0); // No margin.
        }
    }
}

// The surface of a cell lies no higher than its highest corner, so a sphere that stays higher than every
// corner of the cells under its path, by the tolerance, meets none of them in this step.
bool RBHeightFieldRoundDetector::passesOver(const Frame& fieldFrame, const Point& centre, float radius,
                                            float dt) const {
    const auto& field = getGeometry2<RBHeightFieldGeometry>();
    const Vector velocity = getRigidBody1()->getGlobalPointVelocity(fieldFrame.transformToParent(centre)) -
                            getRigidBody2()->getVelocity();
    const Point end = centre + fieldFrame.transformToLocal(velocity * dt);
    const float lowest = std::min(centre.getY(), end.getY()) - radius - getCollisionEpsilon();
    const auto across = [&](int axis, unsigned resolution, float size) {
        const float middle = 0.5f * (centre[axis] + end[axis]);
        return CellRange(resolution, size, middle, 0.5f * std::abs(end[axis] - centre[axis]) + radius);
    };
    const CellRange columns = across(0, field.getXResolution(), field.getXSize());
    const CellRange rows = across(2, field.getZResolution(), field.getZSize());
    // A path over more corners than this keeps its margin, which costs less than reading them all.
    constexpr float longestScan = 4096;
    if (static_cast<float>(columns.last - columns.first + 2) *
            static_cast<float>(rows.last - rows.first + 2) >
        longestScan)
        return false;
    for (int j = rows.first; j <= rows.last + 1; ++j) {
        const float* row = field.getHeightFieldData() + static_cast<unsigned>(j) * field.getXResolution();
        for (int i = columns.first; i <= columns.last + 1; ++i) {
            if (!(row[i] < lowest))
                return false;
        }
    }
    return true;
}

void RBHeightFieldRoundDetector::handleClosestPoint(const Frame& fieldFrame, const Point& closest,
                                                    const Point& centre, float radius, float dt) {
    const Direction toSurface(closest - centre);
    const float distance = toSurface.getOriginalLength();
    const Point point = fieldFrame.transformToParent(closest);

    // A centre on the surface has no direction to it, and leaves upward.
    const Direction normal =
        toSurface.isZero() ? -fieldFrame.getYAxis() : fieldFrame.transformToParent(toSurface);

    const float tolerance = getCollisionEpsilon();
    float closing = 0;
    if (distance > tolerance) {
        const Vector velocity =
            getRigidBody1()->getGlobalPointVelocity(point) - getRigidBody2()->getVelocity();
        closing = std::max(0.f, normal.dot(velocity) * dt);
    }
    if (distance < tolerance + radius + closing)
        insertContactConstraint(point, normal, distance - (0.5f * tolerance + radius), noFeature);
}

} // namespace vek
