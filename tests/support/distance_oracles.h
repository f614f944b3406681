/*
 * Measures distances between points, segments, triangles and boxes straight from their
 * definitions. The overloads from a point to a shape give squared distances. A ternary search
 * minimises these along a segment, and the distance of two boxes repeats that search over their
 * edges. The separation takes an independent route by projecting both boxes onto axes, and so can
 * also tell how deep they overlap.
 */
#pragma once

#include "vek_linesegment.h"
#include "vek_obb.h"
#include "vek_triangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

/// Slow and plain geometry in double precision, to hold the library's answers against.
namespace vek::test::oracle {

struct Exact {
    Exact(double x, double y, double z) : x(x), y(y), z(z) {}
    // The conversion is implicit so that library points and vectors mix with `Exact`. At least one
    // operand must already be `Exact` for a sum to be done in double.
    Exact(const Tuple& t) : Exact(t[0], t[1], t[2]) {}

    Exact operator+(const Exact& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Exact operator-(const Exact& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Exact operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Exact& v) const { return x * v.x + y * v.y + z * v.z; }
    Exact cross(const Exact& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }

    double x, y, z;
};

inline double squaredDistance(const Exact& point, const Exact& from, const Exact& to) {
    const Exact edge = to - from;
    // Clamping picks the nearer end when the projection falls outside the edge: from (0, 0, 0) to
    // (2, 0, 0), the point (3, 1, 0) gives 6/4, cut to 1, and a result of 2. An edge of no length
    // counts as a point, which avoids 0/0.
    const double t =
        edge.dot(edge) == 0 ? 0 : std::clamp((point - from).dot(edge) / edge.dot(edge), 0.0, 1.0);
    const Exact gap = from + edge * t - point;
    return gap.dot(gap);
}

inline double squaredDistance(const Exact& point, const LineSegment& segment) {
    return squaredDistance(point, segment.getOrigin(), Exact(segment.getOrigin()) + segment.getExtent());
}

inline double squaredDistance(const Exact& point, const Triangle& triangle) {
    const Exact a = triangle.getVertex(0), b = triangle.getVertex(1), c = triangle.getVertex(2);
    const Exact normal = (b - a).cross(c - a);
    // The normal follows the vertex order, so the test works for either winding.
    const auto isLeftOf = [&](const Exact& from, const Exact& to) {
        return (to - from).cross(point - from).dot(normal) > 0;
    };
    // The comparisons are strict, so a triangle without area fails them and falls through to its
    // edges instead of dividing by a zero normal.
    if (isLeftOf(a, b) && isLeftOf(b, c) && isLeftOf(c, a))
        return std::pow(normal.dot(point - a), 2) / normal.dot(normal);
    return std::min(
        {squaredDistance(point, a, b), squaredDistance(point, b, c), squaredDistance(point, c, a)});
}

inline double squaredDistance(const Exact& point, const OBB& box) {
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // This relies on the base's columns being unit vectors. With half extents of 1, a point at
        // (3, 2, 0.5) in the box's axes gives 4 + 1 + 0 = 5, and a point inside gives 0.
        const double along = (point - box.getOrigin()).dot(box.getBase().getColumnVector(axis));
        sum += std::pow(std::max(0.0, std::abs(along) - box.getExtent()[axis]), 2);
    }
    return sum;
}

/// Where a function with a single minimum between `low` and `high` is least, by ternary search to within
/// `tolerance`.
template <typename Function>
double findLeast(const Function& at, double low, double high, double tolerance) {
    // Each round drops the third that cannot hold the minimum, so a range of 1 takes 40 rounds to
    // reach 1e-7. The tolerance must stay above the spacing of doubles in the range, or the loop
    // may not end.
    while (high - low > tolerance) {
        const double third = (high - low) / 3;
        if (at(low + third) < at(high - third))
            high -= third;
        else
            low += third;
    }
    return low;
}

/// From a convex shape to the part of the segment's line between two parameters.
template <typename Shape>
double squaredDistanceAlong(const LineSegment& segment, const Shape& shape, double low = 0, double high = 1) {
    // The squared distance to a convex shape is convex along a line, which gives the search the
    // single minimum it needs.
    const auto at = [&](double t) {
        return squaredDistance(Exact(segment.getOrigin()) + Exact(segment.getExtent()) * t, shape);
    };
    return at(findLeast(at, low, high, 1e-7));
}

/// Bit i of `index` picks the side along the box's axis i.
inline Point cornerOf(const OBB& box, int index) {
    // Index 5 has bits 0 and 2 set, giving the signs (1, -1, 1).
    const Vector signs(index & 1 ? 1 : -1, index & 2 ? 1 : -1, index & 4 ? 1 : -1);
    return box.getOrigin() + box.getBase().transform(box.getExtent().multiplyComponentWise(signs));
}

/// The closest points of two boxes always include one on an edge.
inline double distance(const OBB& a, const OBB& b) {
    double best = std::numeric_limits<double>::max();
    for (int corner = 0; corner < 8; ++corner) {
        for (const int axisBit : {1, 2, 4}) {
            // Starting only from corners whose bit is clear visits each of the 12 edges once:
            // corner 0 starts three, corner 7 none.
            if (corner & axisBit)
                continue;
            best =
                std::min({best, squaredDistanceAlong({cornerOf(a, corner), cornerOf(a, corner | axisBit)}, b),
                          squaredDistanceAlong({cornerOf(b, corner), cornerOf(b, corner | axisBit)}, a)});
        }
    }
    return std::sqrt(best);
}

/// The widest gap between the boxes' shadows on the 15 separating axes: minus the depth when they overlap.
inline double separation(const OBB& a, const OBB& b) {
    double widest = std::numeric_limits<double>::lowest();
    const auto tryAxis = [&](const Exact& axis) {
        const double length = std::sqrt(axis.dot(axis));
        // Parallel edges have a cross product near zero, which gives no direction to project on.
        if (length < 1e-6)
            return;
        // The gap is the distance of the centres along the axis less both half widths. Cubes with
        // half extents of 1 give 1 when 3 apart along x, and -0.5 when 1.5 apart.
        double gap = std::abs(axis.dot(Exact(b.getOrigin()) - a.getOrigin()));
        for (const OBB* box : {&a, &b}) {
            for (int i = 0; i < 3; ++i)
                gap -= std::abs(axis.dot(box->getBase().getColumnVector(i))) * box->getExtent()[i];
        }
        widest = std::max(widest, gap / length);
    };
    for (int i = 0; i < 3; ++i) {
        tryAxis(a.getBase().getColumnVector(i));
        tryAxis(b.getBase().getColumnVector(i));
        for (int j = 0; j < 3; ++j)
            tryAxis(Exact(a.getBase().getColumnVector(i)).cross(b.getBase().getColumnVector(j)));
    }
    // For separate boxes this may be less than their distance: the same cubes offset by (3, 3, 0)
    // give 1, though their edges are √2 apart.
    return widest;
}

} // namespace vek::test::oracle
