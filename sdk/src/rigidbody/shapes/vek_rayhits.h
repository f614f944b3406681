#pragma once

#include "rigidbody/vek_rbtriangle.h"
#include "vek_array.h"
#include "vek_direction.h"
#include "vek_linesegment.h"

#include <cmath>

namespace vek {

/// Where a line `p + t·d` enters and leaves a convex shape.
struct LineCrossings {
    /// 1 for a tangent, whose entry and exit are the same.
    int count = 0;
    float entry = 0;
    float exit = 0;
};

/// The solutions of a·t² + b·t + c = 0, for an `a` that is not negative. They are NaN if `a` and `b` are 0.
inline LineCrossings solveQuadratic(float a, float b, float c) {
    const float discriminant = b * b - 4 * a * c;
    if (!(discriminant >= 0))
        return {};
    const float root = std::sqrt(discriminant);
    return {discriminant == 0 ? 1 : 2, (-b - root) / (2 * a), (root - b) / (2 * a)};
}

/// For a sphere about the origin.
inline LineCrossings crossSphere(const Vector& p, const Vector& d, float radius) {
    return solveQuadratic(d.getLengthSquared(), 2 * d.dot(p), p.getLengthSquared() - square(radius));
}

inline bool isOnSegment(float t) {
    return t >= 0 && t <= 1;
}

/// The outputs of an all-hits query. Only triangle sources have data of their own to report.
struct HitList {
    void append(float parameter, const Direction& normal, int index = 0, int extraData = 0) const {
        t->append(parameter);
        if (normals)
            normals->append(normal);
        if (data1)
            data1->append(index);
        if (data2)
            data2->append(extraData);
    }

    void appendIfCrossed(const RBTriangle& candidate, const LineSegment& segment) const {
        const Triangle& triangle = candidate.getTriangle();
        if (float parameter = 0; triangle.intersects(segment, &parameter))
            append(parameter, triangle.getNormal(), candidate.getIndex(), candidate.getExtraData());
    }

    Array<float>* t;
    Array<Direction>* normals;
    Array<int>* data1;
    Array<int>* data2;
};

/// Writes an output that the caller may have declined with a null pointer.
template <typename T>
void setIfWanted(T* output, const T& value) {
    if (output)
        *output = value;
}

} // namespace vek
