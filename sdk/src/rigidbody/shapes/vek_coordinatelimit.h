#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"

#include <cmath>

namespace vek {

/// Whether the number, or every coordinate of the point, is within the `coordinateLimit` of the library's
/// meshes and height fields. Not a number is not.
/// @{
inline bool isWithinCoordinateLimit(double coordinate) {
    return std::abs(coordinate) <= RBCustomTriangleMeshGeometry::coordinateLimit;
}

inline bool isWithinCoordinateLimit(const Point& point) {
    return isWithinCoordinateLimit(point.getX()) && isWithinCoordinateLimit(point.getY()) &&
           isWithinCoordinateLimit(point.getZ());
}
/// @}

} // namespace vek
