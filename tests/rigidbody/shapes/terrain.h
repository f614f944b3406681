/*
 * Supplies the triangle source tests with one surface in two forms and with a slow reference to
 * judge queries by. Terrain's constructor fills heights, vertices and indices together;
 * makeField() and makeMesh() turn them into geometries, while cast() intersects a segment with the
 * same triangles without using either geometry. The free functions reduce a geometry's answers to
 * a height or to a sorted list of triangle indices.
 */
#pragma once

#include "rigidbody/vek_rbheightfieldgeometry.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "support/math_checks.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vek::test {

/// A bumpy square grid, as the heights of a field and as the same surface in vertices and indices.
struct Terrain {
    Terrain(int gridResolution, float width, float bumpiness = 1, const Vector& offset = {})
        : resolution(gridResolution), size(width) {
        Random random(7);
        // Spreads the points evenly about 0: resolution 3 and width 4 give -2, 0 and 2. The
        // resolution must be at least 2, or this divides by zero.
        const auto position = [&](int i) { return float(i) * size / float(resolution - 1) - size / 2; };
        for (int j = 0; j < resolution; ++j) {
            for (int i = 0; i < resolution; ++i) {
                heights.push_back(bumpiness * random.real());
                // The offset moves the vertices but not the heights, so the field and the mesh
                // coincide just when it is zero.
                vertices.push_back(Point(position(i), heights.back(), position(j)) + offset);
                // The last column and row start no cell. With resolution 3, v = 0 gives the
                // triangles 0, 3, 1 and 3, 4, 1, which share the diagonal from 3 to 1 and face up.
                if (const int v = j * resolution + i; i + 1 < resolution && j + 1 < resolution)
                    indices.insert(indices.end(),
                                   {v, v + resolution, v + 1, v + resolution, v + resolution + 1, v + 1});
            }
        }
    }

    unsigned getTriangleCount() const { return unsigned(indices.size() / 3); }
    Triangle getTriangle(unsigned t) const {
        return {vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]};
    }

    // Tests keep the result after the Terrain is gone, so the geometry has to hold its own copy of
    // the heights.
    RBHeightFieldGeometry makeField() const { return {heights.data(), resolution, resolution, size, size}; }
    RBTriangleMeshGeometry makeMesh() const {
        return {vertices.data(), unsigned(vertices.size()), indices.data(), getTriangleCount()};
    }

    struct Hit {
        double fraction;
        int triangle;
    };

    /// All crossings in order, by brute force in double precision. Nothing if the segment grazes the surface,
    /// ends close to it or passes close to an edge, where rounding may decide either way.
    std::optional<std::vector<Hit>> cast(const Point& from, const Point& to) const {
        constexpr double doubt = 2e-3;
        const Vector motion = to - from;
        std::vector<Hit> hits;
        for (unsigned t = 0; t < getTriangleCount(); ++t) {
            // Cramer's rule for origin + u edge0 + v edge1 = from + fraction motion.
            const Triangle triangle = getTriangle(t);
            const Vector offset = from - triangle.getOrigin();
            const double volume = determinant(triangle.getEdge0(), triangle.getEdge1(), -motion);
            const double u = determinant(offset, triangle.getEdge1(), -motion) / volume;
            const double v = determinant(triangle.getEdge0(), offset, -motion) / volume;
            const double fraction = determinant(triangle.getEdge0(), triangle.getEdge1(), offset) / volume;
            // The smallest margin to a limit. With u = 0.2, v = 0.3 and fraction = 0.9 it is 0.1,
            // a hit; with fraction = 0.999 it is 0.001, which is in doubt.
            const double clearance = std::min({u, v, 1 - u - v, fraction, 1 - fraction});
            // Written as a negation so that a NaN, as from 0 / 0 for a parallel segment, skips the
            // triangle.
            if (!(clearance > -doubt))
                continue;
            // A cosine of 0.05 to the normal means less than about 2.9° to the surface.
            if (clearance < doubt || std::abs(triangle.getNormal().dot(motion.normalize())) < 0.05f)
                return std::nullopt;
            hits.push_back({fraction, int(t)});
        }
        std::sort(hits.begin(), hits.end(),
                  [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
        return hits;
    }

    static double determinant(const Vector& a, const Vector& b, const Vector& c) {
        // Widened before multiplying: a product of two floats is exact in double, so little is
        // lost where the terms nearly cancel.
        const auto cofactor = [&](int i, int j) { return double(b[i]) * c[j] - double(b[j]) * c[i]; };
        return a[0] * cofactor(1, 2) + a[1] * cofactor(2, 0) + a[2] * cofactor(0, 1);
    }

    int resolution;
    float size;
    std::vector<float> heights;
    std::vector<Point> vertices;
    std::vector<int> indices;
};

/// The height at which a vertical ray from above hits a geometry.
inline std::optional<float> surfaceHeight(const RBGeometry& geometry, float x, float z) {
    float fraction = 0;
    if (!geometry.getLineIntersection({x, 16, z}, {x, -16, z}, &fraction, nullptr, nullptr, nullptr, nullptr))
        return std::nullopt;
    // A fraction of 0.5 is height 0. Surfaces above 16 or below -16 are missed.
    return 16 - 32 * fraction;
}

inline Array<RBTriangle> collect(const RBCustomTriangleMeshGeometry& geometry,
                                 const AABB& box = AABB({1e30f, 1e30f, 1e30f})) {
    Array<RBTriangle> triangles;
    geometry.collectTriangles(box, &triangles, nullptr, nullptr);
    return triangles;
}

inline std::vector<int> sortedIndices(const Array<RBTriangle>& triangles) {
    std::vector<int> indices;
    for (const RBTriangle& triangle : triangles)
        indices.push_back(triangle.getIndex());
    // Sorted because the order in which a geometry collects its triangles is not part of what
    // tests compare.
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace vek::test
