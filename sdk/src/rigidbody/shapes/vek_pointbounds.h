#pragma once

#include "vek_aabb.h"

#include <algorithm>

namespace vek {

/// The axis-aligned bounds of the points that were included. Without any, its size is minus infinity.
struct PointBounds {
    Vector minimum{maxFloat, maxFloat, maxFloat};
    Vector maximum{-maxFloat, -maxFloat, -maxFloat};

    void include(const Point& point) {
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = std::min(minimum[axis], point[axis]);
            maximum[axis] = std::max(maximum[axis], point[axis]);
        }
    }

    Vector getSize() const { return maximum - minimum; }
    AABB getAABB() const { return AABB(Point((minimum + maximum) * 0.5f), getSize() * 0.5f); }
};

} // namespace vek
