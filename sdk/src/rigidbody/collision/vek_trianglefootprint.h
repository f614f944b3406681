#pragma once

#include "rigidbody/collision/vek_slabclipping.h"
#include "rigidbody/vek_rbtriangle.h"

#include <algorithm>

namespace vek {

/// Cuts a segment to the side of a plane that `inward` points to. True if nothing is left.
inline bool segmentPlaneIntersection(const Point& onPlane, const Vector& inward, Point& low, Point& high) {
    float lowHeight = inward.dot(low - onPlane);
    float highHeight = inward.dot(high - onPlane);
    if (lowHeight > highHeight) {
        std::swap(low, high);
        std::swap(lowHeight, highHeight);
    }
    const float span = highHeight - lowHeight;
    if (span < clipTolerance)
        return lowHeight <= 0;
    if (highHeight < 0)
        return true;
    if (lowHeight < 0)
        low += (high - low) * (-lowHeight / span);
    return false;
}

/// Cuts a shape's corner, edge (two points) or face (its corners in order), given in the triangle's frame, to
/// the prism that stands on the triangle: what is left is where the shape would stand on it.
///
/// Where the cut crosses a flat edge, the triangle beyond holds the shape, and finds the shape's own corners
/// that lie over it. Such crossings are left out, so that a shape on level ground stands on its own corners
/// alone, as on a box, however the ground is cut into triangles. Crossings of any other edge (a step, a
/// ridge, the border of the surface) stay. False if nothing of the feature lies over the triangle; true,
/// with nothing left, if neighbours hold all of what does.
inline bool cutToPrism(ClipPolygon& feature, const RBTriangle& triangle) {
    // A crossing lies on its edge to within this share of the edge's length.
    constexpr float onEdgeShare = 1e-4f;

    const ClipPolygon corners = feature;
    const Triangle& shape = triangle.getTriangle();
    const Direction faceNormal = shape.getNormal();
    struct Wall {
        Point start;
        /// Across the edge, as long as the edge.
        Vector inward;
        float tolerance;
        bool isFlat;
    };
    Wall walls[3];
    for (unsigned edge = 0; edge < 3; ++edge) {
        const Point& start = shape.getVertex(edge);
        const Vector along = shape.getVertex((edge + 1) % 3) - start;
        Vector inward = along.cross(faceNormal);
        if (inward.dot(shape.getVertex((edge + 2) % 3) - start) < 0)
            inward = -inward;
        // Edge k of the marks joins the two vertices whose numbers add up to k + 1.
        walls[edge] = {start, inward, onEdgeShare * along.getLengthSquared(),
                       triangle.isEdgeFlat(edge + (edge + 1) % 3 - 1)};
    }

    for (const Wall& wall : walls) {
        if (feature.getCount() > 2)
            clipPolygonToPlane(wall.start, wall.inward, feature);
        else if (feature.getCount() == 2
                     ? segmentPlaneIntersection(wall.start, wall.inward, feature[0], feature[1])
                     : feature.getCount() == 1 && wall.inward.dot(feature[0] - wall.start) < 0)
            feature.clear();
    }

    // The cuts copy the corners that they keep as they are, and make new points only where they cross.
    const auto isCrossingOfFlatEdges = [&](const Point& point) {
        if (std::find(corners.begin(), corners.end(), point) != corners.end())
            return false;
        bool liesOnEdge = false;
        for (const Wall& wall : walls) {
            if (std::abs(wall.inward.dot(point - wall.start)) <= wall.tolerance) {
                if (!wall.isFlat)
                    return false;
                liesOnEdge = true;
            }
        }
        return liesOnEdge;
    };
    const bool reaches = !feature.isEmpty();
    ClipPolygon kept;
    for (const Point& point : feature) {
        if (!isCrossingOfFlatEdges(point))
            kept.append(point);
    }
    feature = kept;
    return reaches;
}

/// Puts the point that lies farthest along `direction` last.
inline void putFarthestLast(ClipPolygon& points, const Vector& direction) {
    if (points.isEmpty())
        return;
    Point* farthest = std::max_element(points.begin(), points.end(), [&](const Point& a, const Point& b) {
        return direction.dot(a) < direction.dot(b);
    });
    std::swap(*farthest, points[points.getCount() - 1]);
}

} // namespace vek
