#include "rigidbody/vek_rbboxheightfielddetector.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "vek_profiler.h"

#include <algorithm>

namespace vek {

const float RBBoxHeightFieldDetector::signs[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                                                     {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};

const std::uint8_t RBBoxHeightFieldDetector::edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                                             {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void RBBoxHeightFieldDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorBoxHeightField);
    RBHeightFieldVertexDetector::onInteract(dt);
    if (!hasSurface())
        return;

    const Frame boxInCells = update();
    const Point& halfExtents = getGeometry1<RBBoxGeometry>().getCorner();
    Point corners[std::size(signs)];
    std::transform(std::begin(signs), std::end(signs), corners, [&](const float* sign) {
        return boxInCells.transformToParent(halfExtents.multiplyComponentWise(Vector(sign)));
    });

    // A box that only touches one of the first grid lines from outside is beside the grid.
    const auto passesFirstLine = [&](int axis) {
        return std::any_of(std::begin(corners), std::end(corners),
                           [axis](const Point& corner) { return corner[axis] > 0; });
    };
    if (!passesFirstLine(0) || !passesFirstLine(2))
        return;

    const float margin = getMargin(dt);
    for (const Point& corner : corners)
        handlePoint(corner, margin);
}

// An edge can only rest on a ridge, and only with a normal between those of the ridge's two faces.
bool RBBoxHeightFieldDetector::fitToCreases(Vector& normal, std::span<const Crease> creases) const {
    if (normal.getY() <= epsilon)
        return false;

    const Vector cellSize = getCellSize();
    for (const Crease& crease : creases) {
        if (!(crease.leastFall + epsilon <= crease.greatestFall))
            return false;

        // At this length, the normal's component along the axis is the fall of its plane over one cell.
        normal *= cellSize[crease.axis] / normal.getY();
        normal[crease.axis] = clamp(normal[crease.axis], crease.leastFall, crease.greatestFall);
    }
    return true;
}

} // namespace vek
