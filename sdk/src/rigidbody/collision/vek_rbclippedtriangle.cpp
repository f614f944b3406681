/*
 * Cuts a triangle that is large against a given cube down to the part inside that cube, as a
 * polygon, and keeps a smaller triangle whole. The constructor clips against the cube's six faces,
 * two for each axis, with clipToFace.
 */
#include "rigidbody/vek_rbclippedtriangle.h"

namespace vek {

template class GjkContext<RBClippedTriangle, RBBoxGeometry>;

namespace {

/// Writes the part of a polygon where `side`·(p[axis] − `bound`) ≤ 0, and returns its number of corners.
unsigned clipToFace(std::span<const Point> polygon, int axis, float side, float bound,
                    std::span<Point> clipped) {
    unsigned count = 0;
    const auto emit = [&](const Point& point) {
        // Rounding can dent a sliver, and a dented polygon may gain more than one corner.
        if (count < clipped.size())
            clipped[count++] = point;
    };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& from = polygon[i];
        const Point& to = polygon[i + 1 < polygon.size() ? i + 1 : 0];
        // Heights are positive outside the face. With side 1 and bound 2, an edge from 1 to 4 has
        // heights −1 and 2, and is cut at −1 / (−1 − 2) = 1/3 of its length, which is 2.
        const float fromHeight = side * (from[axis] - bound);
        const float toHeight = side * (to[axis] - bound);
        if (fromHeight <= 0)
            emit(from);
        // Only heights on different sides get here, so the divisor is not zero.
        if ((fromHeight > 0) != (toHeight > 0))
            emit(from + (to - from) * (fromHeight / (fromHeight - toHeight)));
    }
    return count;
}

} // namespace

RBClippedTriangle::RBClippedTriangle(const RBTriangle& triangle, const Vector& centre, float halfSize)
    : m_triangle(triangle) {
    constexpr float largeRatioSquared = 10;
    const Triangle& whole = triangle.getTriangle();
    const float sizeSquared = whole.getEdge0().getLengthSquared() + whole.getEdge1().getLengthSquared();
    // Two edges stand for the size: for a half size of 1, lengths 3 and 1 sum to 10 squared, which
    // is not yet large.
    if (!(largeRatioSquared * square(halfSize) < sizeSquared))
        return;

    for (; m_count < 3; ++m_count)
        m_points[m_count] = whole.getVertex(m_count);
    Point halfway[maxPointCount];
    for (int axis = 0; axis < 3; ++axis) {
        // The clipper reads its input while it writes, so the passes alternate between two
        // buffers. The first keeps what lies above the lower face, the second what lies below the
        // upper. A triangle outside the cube ends with no points.
        const unsigned count = clipToFace(getPoints(), axis, -1, centre[axis] - halfSize, halfway);
        m_count = clipToFace({halfway, count}, axis, 1, centre[axis] + halfSize, m_points);
    }
}

} // namespace vek
