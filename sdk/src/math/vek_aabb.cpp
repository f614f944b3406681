#include "vek_aabb.h"

#include "vek_linesegment.h"

#include <algorithm>
#include <array>

namespace vek {
namespace {

using Coordinates = std::array<float, 3>;

// The closest points of a line and a box around (0, 0, 0).
//
// The problem is first mirrored until no component of the line's direction is negative. The line then leaves
// the slab of every axis it moves along through that axis's upper plane, and the plane it passes first
// carries the box's closest point.
class LineBoxQuery {
public:
    LineBoxQuery(const Point& start, const Vector& direction, const Vector& extent) {
        int moving[3] = {};
        int movingCount = 0;
        for (int axis = 0; axis < 3; ++axis) {
            m_sign[axis] = direction.get(axis) < 0.0f ? -1.0f : 1.0f;
            m_start[axis] = m_sign[axis] * start.get(axis);
            m_direction[axis] = m_sign[axis] * direction.get(axis);
            m_extent[axis] = extent.get(axis);
            if (m_direction[axis] > 0.0f)
                moving[movingCount++] = axis;
            else
                clampToSlab(axis);
        }

        if (movingCount == 3)
            solveInSpace();
        else if (movingCount == 2)
            solveInPlane(moving[0], moving[1]);
        else if (movingCount == 1)
            passThroughFace(moving[0]);
    }

    float getSquaredDistance() const { return m_squaredDistance; }
    float getLineParameter() const { return m_parameter; }
    float getBoxCoordinate(int axis) const { return m_sign[axis] * m_closest[axis]; }

private:
    float aboveUpper(int axis) const { return m_start[axis] - m_extent[axis]; }
    float aboveLower(int axis) const { return m_start[axis] + m_extent[axis]; }

    // Whether the line leaves the slab of one axis no later than that of the other.
    bool leavesFirst(int axis, int other) const {
        return m_direction[other] * aboveUpper(axis) >= m_direction[axis] * aboveUpper(other);
    }

    // Whether the line has reached the slab of `other` by the time it leaves that of `axis`.
    bool hasEntered(int axis, int other) const {
        return m_direction[axis] * aboveLower(other) >= m_direction[other] * aboveUpper(axis);
    }

    void clampToSlab(int axis) {
        m_closest[axis] = std::max(-m_extent[axis], std::min(m_start[axis], m_extent[axis]));
        const float overshoot = m_start[axis] - m_closest[axis];
        m_squaredDistance += overshoot * overshoot;
    }

    // Along the axes it moves on, the line touches the box where it reaches the upper face of `face`.
    void passThroughFace(int face) {
        m_parameter = -aboveUpper(face) / m_direction[face];
        for (int axis = 0; axis < 3; ++axis) {
            if (m_direction[axis] > 0.0f)
                m_closest[axis] =
                    axis == face ? m_extent[axis] : m_start[axis] + m_parameter * m_direction[axis];
        }
    }

    // The line misses the box, whose closest point is known: finds the line's.
    void passBy() {
        float approach = 0.0f;
        float squaredLength = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            approach += m_direction[axis] * (m_closest[axis] - m_start[axis]);
            squaredLength += m_direction[axis] * m_direction[axis];
        }
        m_parameter = squaredLength > 0.0f ? approach / squaredLength : 0.0f;

        m_squaredDistance = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float gap = m_start[axis] + m_parameter * m_direction[axis] - m_closest[axis];
            m_squaredDistance += gap * gap;
        }
    }

    void solveInPlane(int face, int other) {
        if (!leavesFirst(face, other))
            std::swap(face, other);
        if (hasEntered(face, other))
            return passThroughFace(face);

        m_closest[face] = m_extent[face];
        m_closest[other] = -m_extent[other];
        passBy();
    }

    void solveInSpace() {
        const int earlier = leavesFirst(0, 1) ? 0 : 1;
        const int face = leavesFirst(earlier, 2) ? earlier : 2;
        const int u = (face + 1) % 3;
        const int v = (face + 2) % 3;
        const bool withinU = hasEntered(face, u);
        const bool withinV = hasEntered(face, v);
        if (withinU && withinV)
            return passThroughFace(face);

        // The closest point lies on one of the two edges that run from the face's lower corner.
        m_closest[face] = m_extent[face];
        m_closest[u] = -m_extent[u];
        m_closest[v] = -m_extent[v];
        if (withinV || !slideAlongEdge(face, u, v))
            slideAlongEdge(face, v, u);
        passBy();
    }

    // Moves the closest point from the face's lower corner along `edge`, if that brings it nearer the line.
    bool slideAlongEdge(int face, int edge, int across) {
        const Coordinates& d = m_direction;
        const float denominator = d[face] * d[face] + d[across] * d[across];
        const float numerator = denominator * aboveLower(edge) -
                                d[edge] * (d[face] * aboveUpper(face) + d[across] * aboveLower(across));
        if (numerator < 0.0f)
            return false;

        const float length = 2.0f * m_extent[edge];
        m_closest[edge] += numerator < denominator * length ? numerator / denominator : length;
        return true;
    }

    Coordinates m_sign{};
    Coordinates m_start{};
    Coordinates m_direction{};
    Coordinates m_extent{};
    Coordinates m_closest{};
    float m_parameter = 0.0f;
    float m_squaredDistance = 0.0f;
};

} // namespace

bool AABB::intersects(const Point& start, const Vector& direction) const {
    const Point minimum = getMinimum();
    const Point maximum = getMaximum();
    for (int axis = 0; axis < 3; ++axis) {
        if (start.get(axis) < minimum.get(axis) && direction.get(axis) > 0.0f)
            return true;
        if (start.get(axis) > maximum.get(axis) && direction.get(axis) < 0.0f)
            return true;
    }
    return contains(start);
}

float AABB::getDistanceTo(const Point& point) const {
    const Point minimum = getMinimum();
    const Point maximum = getMaximum();
    Point nearest;
    for (int axis = 0; axis < 3; ++axis)
        nearest.set(axis, std::max(minimum.get(axis), std::min(point.get(axis), maximum.get(axis))));
    return point.getDistanceTo(nearest);
}

float AABB::getSquaredDistanceTo(const LineSegment& segment, float* t, float* x, float* y, float* z) const {
    const Point start(segment.getOrigin() - getOrigin());
    return getSquaredDistanceToLine(start, segment.getExtent(), getExtent(), t, x, y, z);
}

float AABB::getSquaredDistanceToLine(const Point& point, const Vector& direction, const Vector& extent,
                                     float* t, float* x, float* y, float* z) {
    const LineBoxQuery query(point, direction, extent);
    if (t)
        *t = query.getLineParameter();
    if (x)
        *x = query.getBoxCoordinate(0);
    if (y)
        *y = query.getBoxCoordinate(1);
    if (z)
        *z = query.getBoxCoordinate(2);
    return query.getSquaredDistance();
}

} // namespace vek
