#pragma once

#include "vek_point.h"

#include <algorithm>
#include <utility>

namespace vek {

/// How far a slab reaches beyond its box, and the least span across a plane of an edge that is cut by it.
inline constexpr float clipTolerance = 0.001f;

/// The points of a contact patch: a corner, the ends of an edge, or the corners of a polygon in order.
class ClipPolygon {
public:
    /// No convex polygon comes near it. Points beyond it are dropped.
    static constexpr int capacity = 20;

    ClipPolygon() {}
    // Only the corners in use are copied; the storage beyond them is never read.
    ClipPolygon(const ClipPolygon& other) : m_count(other.m_count) {
        std::copy(other.begin(), other.end(), m_points);
    }
    ClipPolygon& operator=(const ClipPolygon& other) {
        if (this != &other) {
            m_count = other.m_count;
            std::copy(other.begin(), other.end(), m_points);
        }
        return *this;
    }

    int getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    Point& operator[](int index) { return m_points[index]; }
    const Point& operator[](int index) const { return m_points[index]; }
    Point* begin() { return m_points; }
    Point* end() { return m_points + m_count; }
    const Point* begin() const { return m_points; }
    const Point* end() const { return m_points + m_count; }

    void clear() { m_count = 0; }

    void append(const Point& point) {
        if (m_count < capacity)
            m_points[m_count++] = point;
    }

    /// Empties the polygon and has `clipEdge(from, to)` refill it, starting with the edge that closes it.
    template <typename ClipEdge>
    void rebuild(ClipEdge clipEdge) {
        const ClipPolygon original = *this;
        clear();
        for (int to = 0, from = original.m_count - 1; to < original.m_count; from = to++)
            clipEdge(original[from], original[to]);
    }

private:
    // Left unset until appended to: a patch is made for every pair in every step.
    union {
        Point m_points[capacity];
    };
    int m_count = 0;
};

/// Whether no corner of a polygon, in a box's frame, lies beyond the slab between the two faces across
/// `axis`, so that cutting the polygon to that slab only turns it by a corner.
inline bool liesWithinSlab(int axis, const Vector& halfExtents, const ClipPolygon& polygon) {
    const float bound = halfExtents[axis] + clipTolerance;
    return std::none_of(polygon.begin(), polygon.end(),
                        [&](const Point& point) { return std::abs(point[axis]) > bound; });
}

/// Cuts a segment, in a box's frame, to the slab between the two faces across `axis`. True if nothing is
/// left. Either way `low` ends up with the lower coordinate.
inline bool clipSegmentToSlab(int axis, const Vector& halfExtents, Point& low, Point& high) {
    if (low[axis] > high[axis])
        std::swap(low, high);
    const float bound = halfExtents[axis] + clipTolerance;
    const float span = high[axis] - low[axis];
    if (span < clipTolerance)
        return std::abs(low[axis]) >= bound;
    if (high[axis] < -bound || low[axis] > bound)
        return true;

    const Point start = low;
    const Vector extent = high - low;
    if (low[axis] < -bound)
        low = start + extent * ((-bound - start[axis]) / span);
    if (high[axis] > bound)
        high = start + extent * ((bound - start[axis]) / span);
    return false;
}

/// The same for a polygon. It keeps its winding, but what was its last corner now comes first.
inline void clipPolygonToSlab(int axis, const Vector& halfExtents, ClipPolygon& polygon) {
    const float bound = halfExtents[axis] + clipTolerance;
    const auto sideOf = [&](const Point& point) { return (point[axis] > bound) - (point[axis] < -bound); };

    // A box that rests within a larger face is the common case.
    if (liesWithinSlab(axis, halfExtents, polygon)) {
        for (int i = polygon.getCount() - 1; i > 0; --i)
            std::swap(polygon[i], polygon[i - 1]);
        return;
    }

    polygon.rebuild([&](const Point& from, const Point& to) {
        const int fromSide = sideOf(from);
        const int toSide = sideOf(to);
        if (fromSide == 0)
            polygon.append(from);
        const float span = to[axis] - from[axis];
        if (fromSide == toSide || std::abs(span) < clipTolerance)
            return;
        for (const int side : {fromSide, toSide}) {
            if (side != 0)
                polygon.append(from + (to - from) * ((static_cast<float>(side) * bound - from[axis]) / span));
        }
    });
}

/// Cuts a polygon to the side of a plane that `inward` points to. What was its last corner now comes first.
inline void clipPolygonToPlane(const Point& onPlane, const Vector& inward, ClipPolygon& polygon) {
    polygon.rebuild([&](const Point& from, const Point& to) {
        const float fromHeight = inward.dot(from - onPlane);
        const float toHeight = inward.dot(to - onPlane);
        const float span = toHeight - fromHeight;
        if (fromHeight >= 0)
            polygon.append(from);
        if (std::abs(span) >= clipTolerance && (fromHeight < 0) != (toHeight < 0))
            polygon.append(from + (to - from) * (-fromHeight / span));
    });
}

} // namespace vek
