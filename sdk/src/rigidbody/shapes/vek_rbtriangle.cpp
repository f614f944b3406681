/*
 * Decides whether three points make a usable triangle: no edge may be almost without length, and
 * no two edges nearly parallel.
 */
#include "rigidbody/vek_rbtriangle.h"

namespace vek {

bool RBTriangle::isValid(const Point& a, const Point& b, const Point& c) {
    constexpr float parallelCosine = 0.999998f;

    Vector edges[] = {b - a, c - a, c - b};
    for (Vector& edge : edges) {
        if (edge.getLengthSquared() < epsilon)
            return false;
        edge = edge.normalize();
    }
    // Absolute, because edges may point opposite ways.
    const auto diverge = [&](int i, int j) { return std::abs(edges[i].dot(edges[j])) < parallelCosine; };
    return diverge(0, 1) && diverge(0, 2) && diverge(1, 2);
}

} // namespace vek
