#include "vek_triangle.h"

#include "math/vek_unitratio.h"
#include "vek_linesegment.h"
#include "vek_plane.h"

#include <cmath>

namespace vek {
namespace {

// The squared sine of the angle, about 1.15°, under which a segment's crossing with the plane is not trusted.
constexpr float grazingSquaredSine = 0.0004f;

// How far the two sides of a solved crossing may lie apart, squared and relative to |edge 0 × edge 1|².
constexpr float crossingTolerance = 0.0001f;

// The sine of the angle between a segment and a triangle's plane at or below which the segment counts as
// parallel: its triple product with the two edges, over the lengths of the segment and of edge 0 × edge 1.
constexpr float parallelSine = 1e-6f;

// A point r of a segment and a point (s, t) of a triangle.
struct PointPair {
    float squaredDistance = maxFloat;
    float r = 0.0f;
    float s = 0.0f;
    float t = 0.0f;

    void keepIfCloser(const PointPair& candidate) {
        if (candidate.squaredDistance < squaredDistance)
            *this = candidate;
    }

    float report(float* rOut, float* sOut, float* tOut) const {
        if (rOut)
            *rOut = r;
        if (sOut)
            *sOut = s;
        if (tOut)
            *tOut = t;
        return squaredDistance;
    }
};

// Where a segment's line meets a triangle's plane, by Cramer's rule: each parameter over `determinant`.
struct Crossing {
    Crossing(const Triangle& triangle, const LineSegment& segment) {
        const Vector offset = segment.getOrigin() - triangle.getOrigin();
        const Vector moment = offset.cross(segment.getExtent());
        normal = triangle.getEdge0().cross(triangle.getEdge1());
        determinant = -normal.dot(segment.getExtent());
        r = offset.dot(normal);
        s = triangle.getEdge1().dot(moment);
        t = -triangle.getEdge0().dot(moment);
    }

    Vector normal;
    float determinant;
    float r;
    float s;
    float t;
};

// The boundaries of the domain of (r, s, t) on which to look for the closest pair.
struct Boundaries {
    bool edge0 = true;
    bool edge1 = true;
    bool edge2 = true;
    bool start = true;
    bool end = true;

    bool any() const { return edge0 || edge1 || edge2 || start || end; }
};

PointPair search(const Triangle& triangle, const LineSegment& segment, const Boundaries& boundaries) {
    PointPair best;
    const auto tryEdge = [&](const LineSegment& edge, float s0, float ds, float dt) {
        float r = 0.0f;
        float along = 0.0f;
        const float squaredDistance = segment.getSquaredDistanceTo(edge, &r, &along);
        best.keepIfCloser({squaredDistance, r, s0 + ds * along, dt * along});
    };
    const auto tryEnd = [&](float r) {
        PointPair pair{.r = r};
        pair.squaredDistance = triangle.getSquaredDistanceTo(segment.getPointAt(r), &pair.s, &pair.t);
        best.keepIfCloser(pair);
    };

    if (boundaries.edge0)
        tryEdge({triangle.getOrigin(), triangle.getEdge0()}, 0.0f, 1.0f, 0.0f);
    if (boundaries.edge1)
        tryEdge({triangle.getOrigin(), triangle.getEdge1()}, 0.0f, 0.0f, 1.0f);
    if (boundaries.edge2)
        tryEdge({triangle.getVertex(1), triangle.getEdge1() - triangle.getEdge0()}, 1.0f, -1.0f, 1.0f);
    if (boundaries.start)
        tryEnd(0.0f);
    if (boundaries.end)
        tryEnd(1.0f);
    return best;
}

PointPair findClosestPair(const Triangle& triangle, const LineSegment& segment) {
    const Crossing crossing(triangle, segment);
    const float squaredNormal = crossing.normal.getLengthSquared();
    const float grazingLimit = grazingSquaredSine * squaredNormal * segment.getExtent().getLengthSquared();
    if (crossing.determinant == 0.0f || grazingLimit > crossing.determinant * crossing.determinant)
        return search(triangle, segment, {});

    const float r = crossing.r / crossing.determinant;
    const float s = crossing.s / crossing.determinant;
    const float t = crossing.t / crossing.determinant;
    const float residual = segment.getPointAt(r).getSquaredDistanceTo(triangle.getPointAt(s, t));
    if (!(residual <= crossingTolerance * squaredNormal))
        return search(triangle, segment, {});

    // The distance is convex and 0 at the crossing, so its minimum lies on a bound that this violates.
    Boundaries violated;
    violated.edge0 = t < 0.0f;
    violated.edge1 = s < 0.0f;
    violated.edge2 = s + t > 1.0f;
    violated.start = r < 0.0f;
    violated.end = r > 1.0f;
    return violated.any() ? search(triangle, segment, violated) : PointPair{0.0f, r, s, t};
}

PointPair findClosestPair(const Triangle& triangle, const Point& point) {
    // The squared distance is a·s² + 2·b·s·t + c·t² + 2·d·s + 2·e·t + |offset|².
    const Vector edge0 = triangle.getEdge0();
    const Vector edge1 = triangle.getEdge1();
    const Vector offset = triangle.getOrigin() - point;
    const float a = edge0.dot(edge0);
    const float b = edge0.dot(edge1);
    const float c = edge1.dot(edge1);
    const float d = edge0.dot(offset);
    const float e = edge1.dot(offset);

    // Measuring between the points, not by the quadratic, keeps a small distance to a large triangle precise.
    const auto at = [&](float s, float t) {
        return PointPair{(offset + edge0.scale(s) + edge1.scale(t)).getLengthSquared(), 0.0f, s, t};
    };
    const auto onEdge0 = [&] { return at(unitRatio(-d, a), 0.0f); };
    const auto onEdge1 = [&] { return at(0.0f, unitRatio(-e, c)); };
    const auto onEdge2 = [&] {
        const float s = unitRatio(c + e - b - d, a - 2.0f * b + c);
        return at(s, 1.0f - s);
    };

    // A triangle whose area is lost in rounding is no more than its edges.
    const float determinant = std::abs(a * c - b * b);
    if (determinant <= epsilon * a * c) {
        PointPair best = onEdge0();
        best.keepIfCloser(onEdge1());
        best.keepIfCloser(onEdge2());
        return best;
    }

    // The point's projection on the plane, times the determinant. Where it lies beyond two edges, the slope
    // of the distance at their common vertex picks between them.
    const float s = b * e - c * d;
    const float t = b * d - a * e;
    if (s + t <= determinant) {
        if (s >= 0.0f && t >= 0.0f)
            return at(s / determinant, t / determinant);
        return t < 0.0f && (s >= 0.0f || d < 0.0f) ? onEdge0() : onEdge1();
    }
    if (s < 0.0f)
        return c + e > b + d ? onEdge2() : onEdge1();
    if (t < 0.0f)
        return a + d > b + e ? onEdge2() : onEdge0();
    return onEdge2();
}

} // namespace

Plane Triangle::getPlane() const {
    return Plane(getOrigin(), getNormal());
}

float Triangle::getSquaredDistanceTo(const Point& point, float* s, float* t) const {
    return findClosestPair(*this, point).report(nullptr, s, t);
}

Point Triangle::getClosestPoint(const Point& point) const {
    const PointPair closest = findClosestPair(*this, point);
    return getPointAt(closest.s, closest.t);
}

float Triangle::getSquaredDistanceTo(const LineSegment& segment, float* r, float* s, float* t) const {
    return findClosestPair(*this, segment).report(r, s, t);
}

bool Triangle::intersects(const LineSegment& segment, float* t) const {
    const Crossing crossing(*this, segment);
    const float volume = std::abs(crossing.determinant);
    const float side = std::copysign(1.0f, crossing.determinant);
    const float along = side * crossing.r;
    const float towards1 = side * crossing.s;
    const float towards2 = side * crossing.t;

    // Measured relative to the lengths, so that the test answers alike at every scale. It comes last, so
    // that only a segment that would cross pays for the square roots.
    const bool crosses = along >= 0.0f && along <= volume && towards1 >= 0.0f && towards2 >= 0.0f &&
                         towards1 + towards2 <= volume &&
                         volume > parallelSine * std::sqrt(crossing.normal.getLengthSquared()) *
                                      std::sqrt(segment.getExtent().getLengthSquared());
    if (t)
        *t = crosses ? along / volume : maxFloat;
    return crosses;
}

} // namespace vek
