#pragma once

#include "rigidbody/collision/vek_slabclipping.h"
#include "rigidbody/vek_rbboxgeometry.h"

namespace vek {

constexpr Vector getUnitVector(int axis) {
    return {axis == 0 ? 1.f : 0.f, axis == 1 ? 1.f : 0.f, axis == 2 ? 1.f : 0.f};
}

/// The other end of the box edge that leaves `corner` along `axis`.
constexpr Point getNeighbouringCorner(const Point& corner, int axis) {
    const auto mirrored = [&](int i) { return i == axis ? -corner[i] : corner[i]; };
    return {mirrored(0), mirrored(1), mirrored(2)};
}

/// The corner, edge or face of a box that lies farthest along a unit direction, in the box's frame: 1, 2 or 4
/// points, the farthest first.
inline ClipPolygon findDeepestFeature(const RBBoxGeometry& box, const Vector& direction) {
    // An edge within about six degrees of level touches along its length.
    constexpr float levelCosine = 0.1f;

    ClipPolygon feature;
    const Point corner = box.support(direction, Point());
    feature.append(corner);
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < levelCosine) {
            if (feature.getCount() == 2)
                feature.append(getNeighbouringCorner(feature[1], axis));
            feature.append(getNeighbouringCorner(corner, axis));
        }
    }
    return feature;
}

} // namespace vek
