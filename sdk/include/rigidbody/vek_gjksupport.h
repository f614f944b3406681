#pragma once

#include "vek_point.h"
#include "vek_vector.h"

namespace vek {

/// How `GjkContext` reaches one of its two shapes.
///
/// A shape answers `support(direction, hint)` with its farthest feature along a direction in its own frame.
/// That feature is also the hint for the next call: a `Point`, or the shape's own `Support` type, which
/// converts to one. A query checks a caller's hint once, when it starts, and every later hint is one that
/// `find` returned; so a shape whose `support` checks its hint may offer `climb(direction, hint)`, which
/// skips that check.
template <typename T>
struct GjkSupport {
    using Shape = T;
    using Hint = typename T::Support;

    static Hint find(const Shape* shape, const Vector& direction, const Hint& hint) {
        if constexpr (requires { shape->climb(direction, hint); })
            return shape->climb(direction, hint);
        else
            return shape->support(direction, hint);
    }
};

template <typename T>
concept PointSupported = requires(const T& shape) {
    shape.support(Vector(), Point());
};

template <PointSupported T>
struct GjkSupport<T> {
    using Shape = T;
    using Hint = Point;

    static Hint find(const Shape* shape, const Vector& direction, const Hint& hint) {
        return shape->support(direction, hint);
    }
};

/// As shape B, the one point given as hint B, directly in the coordinates of shape A. Pass a null shape B and
/// identity frames.
struct VEK_API GjkFixedPoint {};

template <>
struct GjkSupport<GjkFixedPoint> {
    using Shape = void;
    using Hint = Point;

    static Hint find(const Shape*, const Vector&, const Hint& point) { return point; }
};

/// The axis of a capsule, from −extent to +extent, without its radius. Pass the capsule as the shape.
template <typename Capsule>
struct GjkAxis {};

template <typename Capsule>
struct GjkSupport<GjkAxis<Capsule>> {
    using Shape = Capsule;
    using Hint = Point;

    static Hint find(const Shape* capsule, const Vector& direction, const Hint&) {
        const Vector& extent = capsule->getExtent();
        return Point(extent.dot(direction) < 0 ? -extent : extent);
    }
};

} // namespace vek
