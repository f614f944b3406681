#pragma once

#include "rigidbody/collision/vek_slabclipping.h"
#include "rigidbody/vek_rbtriangle.h"

#include <algorithm>
#include <bit>

namespace vek {

/// Cuts a segment to the side of a plane that `inward` points to. True if nothing is left. A segment that
/// lies in the plane, to within `tolerance` along `inward`, stays, so that one along an edge between two
/// triangles stays on both.
inline bool clipSegmentToPlane(const Point& onPlane, const Vector& inward, float tolerance, Point& low,
                               Point& high) {
    float lowHeight = inward.dot(low - onPlane);
    float highHeight = inward.dot(high - onPlane);
    if (lowHeight > highHeight) {
        std::swap(low, high);
        std::swap(lowHeight, highHeight);
    }
    const float span = highHeight - lowHeight;
    if (span < clipTolerance)
        return highHeight < -tolerance;
    if (highHeight < 0)
        return true;
    if (lowHeight < 0)
        low += (high - low) * (-lowHeight / span);
    return false;
}

/// A shape lies flush with a triangle when its face or edge is parallel to the triangle to within this sine,
/// of a degree.
inline constexpr float flushSine = 0.0175f;

/// Whether a face whose normal is `normal`, of any length, lies flush with a triangle whose normal is
/// `faceNormal`: the sine between the normals is within `flushSine`.
inline bool isFlushNormal(const Vector& normal, const Direction& faceNormal) {
    const float lengthSquared = normal.getLengthSquared();
    return lengthSquared - square(faceNormal.dot(normal)) <= square(flushSine) * lengthSquared;
}

/// Whether a shape's edge (two points) or face (its corners in order) lies flush with a triangle whose normal
/// is `faceNormal`. Only then do the corners of a face that lies over level ground hold it all; where the
/// ground folds under a leaning shape, as at a gentle crest, the closest points do.
inline bool liesFlush(const ClipPolygon& feature, const Direction& faceNormal) {
    const Vector edge = feature[1] - feature[0];
    if (feature.getCount() == 2)
        return square(faceNormal.dot(edge)) <= square(flushSine) * edge.getLengthSquared();
    return isFlushNormal(edge.cross(feature[2] - feature[0]), faceNormal);
}

/// The prism that stands on a triangle, and the marks of the triangle's edges and vertices, in the frame in
/// which the triangle is given.
class TrianglePrism {
public:
    /// `faceNormal` is the triangle's `Triangle::getNormal`.
    TrianglePrism(const RBTriangle& triangle, const Direction& faceNormal) : m_triangle(triangle) {
        const Triangle& shape = triangle.getTriangle();
        for (unsigned edge = 0; edge < 3; ++edge) {
            const Point& start = shape.getVertex(edge);
            const Vector along = shape.getVertex((edge + 1) % 3) - start;
            Vector inward = along.cross(faceNormal);
            if (inward.dot(shape.getVertex((edge + 2) % 3) - start) < 0)
                inward = -inward;
            // Edge k of the marks joins the two vertices whose numbers add up to k + 1.
            m_walls[edge] = {start, inward, onEdgeShare * along.getLengthSquared(),
                             triangle.isEdgeFlat(edge + (edge + 1) % 3 - 1)};
        }
    }

    /// Cuts a shape's corner, edge (two points) or face (its corners in order) to the prism: what is left is
    /// where the shape would stand on the triangle. False if nothing of it lies over the triangle.
    bool cut(ClipPolygon& feature) const {
        // Most shapes lie wholly over a triangle or wholly beside it, and then there is nothing to cut.
        bool isInside = true;
        for (const Wall& wall : m_walls) {
            const auto height = [&](const Point& point) { return wall.inward.dot(point - wall.start); };
            if (std::all_of(feature.begin(), feature.end(),
                            [&](const Point& point) { return height(point) < 0; })) {
                feature.clear();
                return false;
            }
            isInside = isInside && std::all_of(feature.begin(), feature.end(),
                                               [&](const Point& point) { return height(point) > 0; });
        }
        if (isInside)
            return true;

        for (const Wall& wall : m_walls)
            cutToWall(wall, feature);
        return !feature.isEmpty();
    }

    /// Cuts a shape's corner, edge or face that lies flush with the triangle down to its footprint on it.
    /// Empty where the neighbours hold the shape: where nothing of it lies over the triangle and `nearest`,
    /// the triangle's point nearest to it, lies on flat edges or a flat vertex. False where the closest
    /// points hold the shape instead: where nothing of it lies over the triangle and `nearest` lies on any
    /// other edge or vertex, and on a triangle with a flat fold (`RBTriangle::hasFlatFold`) wherever the
    /// shape reaches over a flat edge or lies wholly beside it, since over a gentle crest a shape stands off
    /// the slopes and rests on the crest.
    ///
    /// Where the cut crosses a flat edge, the triangle beyond holds the shape, and finds the shape's own
    /// corners that lie over it. Such crossings are left out, so that a shape on level ground stands on its
    /// own corners alone, as on a box, however the ground is cut into triangles. Crossings of any other edge
    /// (a step, a ridge, the border of the surface) stay.
    bool cutFootprint(ClipPolygon& feature, const Point& nearest) const {
        const ClipPolygon corners = feature;
        // Over a crest, the prisms of the slopes part, and a shape that lies along it may be over neither.
        if (!cut(feature))
            return isOnFlatRim(nearest) && !m_triangle.hasFlatFold();
        // The cuts copy the corners that they keep as they are, and make new points only where they cross.
        ClipPolygon kept;
        for (const Point& point : feature) {
            if (std::find(corners.begin(), corners.end(), point) != corners.end() || !isOnFlatRim(point))
                kept.append(point);
            else if (m_triangle.hasFlatFold())
                return false;
        }
        feature = kept;
        return true;
    }

    /// Whether a point of the triangle lies on its rim, and there on flat edges or a flat vertex alone, where
    /// the neighbours in the plane go on.
    bool isOnFlatRim(const Point& point) const {
        unsigned edges = 0;
        unsigned count = 0;
        for (unsigned edge = 0; edge < 3; ++edge) {
            const Wall& wall = m_walls[edge];
            if (std::abs(wall.inward.dot(point - wall.start)) <= wall.tolerance) {
                edges |= 1u << edge;
                ++count;
            }
        }
        if (count == 1) {
            const unsigned edge = static_cast<unsigned>(std::countr_zero(edges));
            return m_walls[edge].isFlat;
        }
        // The edges from vertex k - 1 to k and from k to k + 1 meet at vertex k.
        for (unsigned vertex = 0; count == 2 && vertex < 3; ++vertex) {
            if (edges == ((1u << vertex) | (1u << (vertex + 2) % 3)))
                return m_triangle.isVertexFlat(vertex);
        }
        return false;
    }

private:
    // A point lies on an edge to within this share of the edge's length.
    static constexpr float onEdgeShare = 1e-4f;

    struct Wall {
        Point start;
        /// Across the edge, as long as the edge.
        Vector inward;
        float tolerance;
        bool isFlat;
    };

    /// Keeps what of a face, an edge or a corner lies on the inner side of `wall`.
    static void cutToWall(const Wall& wall, ClipPolygon& feature) {
        if (feature.getCount() > 2) {
            clipPolygonToPlane(wall.start, wall.inward, feature);
        } else if (feature.getCount() == 2) {
            if (clipSegmentToPlane(wall.start, wall.inward, wall.tolerance, feature[0], feature[1]))
                feature.clear();
        } else if (feature.getCount() == 1 && wall.inward.dot(feature[0] - wall.start) < 0) {
            feature.clear();
        }
    }

    const RBTriangle& m_triangle;
    Wall m_walls[3];
};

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
