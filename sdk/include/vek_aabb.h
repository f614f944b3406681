#pragma once

#include "vek_boundingbox.h"

namespace vek {

class LineSegment;

/// An axis-aligned box.
class VEK_API AABB : public BoundingBox {
    VEK_ALLOCATED(AABB)

public:
    AABB() = default;
    explicit AABB(const Vector& extent) : BoundingBox(extent) {}
    AABB(const Point& origin, const Vector& extent) : BoundingBox(origin, extent) {}

    Point getMinimum() const { return getOrigin() - getExtent(); }
    Point getMaximum() const { return getOrigin() + getExtent(); }

    bool intersects(const AABB& other) const {
        const Vector offset = other.getOrigin() - getOrigin();
        return isOrdered(offset.abs(), other.getExtent() + getExtent());
    }

    bool contains(const AABB& other) const {
        return isOrdered(other.getMaximum(), getMaximum()) && isOrdered(getMinimum(), other.getMinimum());
    }

    bool contains(const Point& point) const {
        return isOrdered(getMinimum(), point) && isOrdered(point, getMaximum());
    }

    /// A conservative test of the half line from `start`: true when it starts inside the box, or approaches
    /// the box along some axis. It never misses a hit, but may report a half line that passes beside the box.
    bool intersects(const Point& start, const Vector& direction) const;

    /// 0 for a point inside.
    float getDistanceTo(const Point& point) const;

    /// The squared distance to the *infinite line* through `segment`. `t` receives the parameter of the
    /// line's closest point, which is not limited to [0, 1], and `x`, `y`, `z` the box's closest point
    /// relative to the box's centre. Any of the four may be null.
    float getSquaredDistanceTo(const LineSegment& segment, float* t = nullptr, float* x = nullptr,
                               float* y = nullptr, float* z = nullptr) const;

    /// The same for the line `point + t·direction` and a box with half widths `extent` around (0, 0, 0).
    static float getSquaredDistanceToLine(const Point& point, const Vector& direction, const Vector& extent,
                                          float* t = nullptr, float* x = nullptr, float* y = nullptr,
                                          float* z = nullptr);

private:
    static bool isOrdered(const Tuple& low, const Tuple& high) {
        return low.getX() <= high.getX() && low.getY() <= high.getY() && low.getZ() <= high.getZ();
    }
};

} // namespace vek
