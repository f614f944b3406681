#include "rigidbody/vek_rbboxcustomtrianglemeshdetector.h"

#include "rigidbody/collision/vek_boxfeature.h"
#include "rigidbody/collision/vek_facepatch.h"
#include "rigidbody/collision/vek_trianglefootprint.h"
#include "rigidbody/collision/vek_witnesspoints.h"
#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbclippedtriangle.h"
#include "vek_plane.h"
#include "vek_profiler.h"

#include <optional>

namespace vek {

namespace {

// The numbers of the separating axes.
constexpr int firstBoxFace = 1;
constexpr int triangleFace = 4;
constexpr int firstEdgePair = 5;
constexpr int axisEnd = 14;

/// The vertices, counted on around the triangle.
const Point& vertexOf(const Triangle& triangle, int index) {
    return triangle.getVertex(static_cast<unsigned>(index) % 3);
}

Vector getOppositeEdge(const Triangle& triangle, int vertex) {
    return vertexOf(triangle, vertex + 2) - vertexOf(triangle, vertex + 1);
}

/// The shadows of the box and the triangle on an axis.
struct Shadows {
    /// Where the middle of the triangle's lies; that of the box's is 0.
    float centre;
    /// Half the sum of their lengths.
    float reach;
    float axisLengthSquared;

    float getGap() const { return std::abs(centre) - reach; }
    int sign(int axis) const { return centre < 0 ? -axis : axis; }
};

/// A little too long, so that a face wins a tie with an edge pair.
constexpr float faceAxisLengthSquared = 1.000001f;

Shadows projectOnNormal(const Triangle& triangle, const Vector& halfExtents) {
    const Direction normal = triangle.getNormal();
    return {normal.dot(triangle.getOrigin()), normal.abs().dot(halfExtents), faceAxisLengthSquared};
}

Shadows projectOnBoxAxis(const Triangle& triangle, const Vector& halfExtents, int axis) {
    const auto [low, high] =
        std::minmax({triangle.getVertex(0)[axis], triangle.getVertex(1)[axis], triangle.getVertex(2)[axis]});
    const float radius = (high - low) * 0.5f;
    return {low + radius, radius + halfExtents[axis], faceAxisLengthSquared};
}

/// Fills in the shadows on the three axes across the edge opposite `vertex`.
///
/// That edge casts one point, so the triangle's shadow is the one of another edge. The component i of p × e
/// is the shadow of p on e × axis i, so one cross product serves all three axes.
void projectAcrossEdge(const Triangle& triangle, const Vector& halfExtents, int vertex, Shadows* shadows) {
    const Vector halfEdge = getOppositeEdge(triangle, vertex) * -0.5f;
    const Vector halfOtherEdge = getOppositeEdge(triangle, vertex + 1) * 0.5f;
    const Vector centres = Vector(vertexOf(triangle, vertex) - halfOtherEdge).cross(halfEdge);
    const Vector radii = halfOtherEdge.cross(halfEdge).abs();
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const float boxRadius =
            halfExtents[j] * std::abs(halfEdge[k]) + halfExtents[k] * std::abs(halfEdge[j]);
        shadows[i] = {centres[i], radii[i] + boxRadius, square(halfEdge[j]) + square(halfEdge[k])};
    }
}

/// An edge pair has to win by more than `rounding`. Under a level box, several have the depth of the faces,
/// yet meet far away from it.
int findLeastPenetration(const Shadows (&shadows)[axisEnd], float rounding) {
    constexpr float nearlyParallel = 0.0002f;
    int best = firstBoxFace;
    float leastDepth = maxFloat;
    for (int axis = firstBoxFace; axis < axisEnd; ++axis) {
        const float lengthSquared = shadows[axis].axisLengthSquared;
        if (lengthSquared < nearlyParallel)
            continue;
        const float handicap = axis < firstEdgePair ? 0 : rounding;
        const float depth = handicap - shadows[axis].getGap() / std::sqrt(lengthSquared);
        if (depth < leastDepth) {
            best = axis;
            leastDepth = depth;
        }
    }
    return best;
}

/// The point of line a that is closest to line b; `b0` if they are nearly parallel.
Point closestLineParameters(const Point& a0, const Point& a1, const Point& b0, const Point& b1) {
    constexpr float nearlyParallel = 0.001f;
    const Vector u = a1 - a0;
    const Vector w = b0 - b1;
    const Vector offset = a0 - b0;
    const float determinant = square(w.dot(u)) - u.dot(u) * w.dot(w);
    if (std::abs(determinant) < nearlyParallel)
        return b0;
    return a0 + u * ((offset.dot(u) * w.dot(w) - offset.dot(w) * w.dot(u)) / determinant);
}

/// Where a box and a triangle overlap, in the box's frame.
struct Overlap {
    /// From the box towards the triangle.
    Direction normal;
    /// The points of one shape, and the surface of the other that their depth is measured from.
    ClipPolygon points;
    Plane surface;
};

/// The part of the triangle that lies over a face of the box.
Overlap overlapAtBoxFace(const RBBoxGeometry& box, const Triangle& triangle, int faceAxis, float side) {
    const Vector halfExtents(box.getCorner());
    const Direction normal(getUnitVector(faceAxis) * side, true);
    Overlap overlap{normal, {}, Plane(normal, -halfExtents[faceAxis])};
    for (unsigned vertex = 0; vertex < 3; ++vertex)
        overlap.points.append(triangle.getVertex(vertex));
    for (int axis = 0; axis < 3; ++axis) {
        if (axis != faceAxis)
            clipPolygonToSlab(axis, halfExtents, overlap.points);
    }
    return overlap;
}

/// The part of the box's deepest corner, edge or face that lies over the triangle.
Overlap overlapAtTriangleFace(const RBBoxGeometry& box, const RBTriangle& triangle, float side) {
    const Direction faceNormal = triangle.getTriangle().getNormal();
    const Direction normal(faceNormal * side, true);
    Overlap overlap{normal, findDeepestFeature(box, normal),
                    Plane(triangle.getTriangle().getOrigin(), -normal)};
    TrianglePrism(triangle, faceNormal).cut(overlap.points);
    return overlap;
}

/// The point of the box's deepest edge along `boxAxis` that is nearest to the edge opposite `vertex`.
Overlap overlapAtEdges(const RBBoxGeometry& box, const Triangle& triangle, int boxAxis, int vertex,
                       float side) {
    const Direction across(getUnitVector(boxAxis).cross(getOppositeEdge(triangle, vertex)));
    const Direction normal(across * side, true);
    const Point corner = box.support(normal, Point());
    const Point& edgeEnd = vertexOf(triangle, vertex + 2);
    Overlap overlap{normal, {}, Plane(edgeEnd, -normal)};
    overlap.points.append(closestLineParameters(corner, getNeighbouringCorner(corner, boxAxis),
                                                vertexOf(triangle, vertex + 1), edgeEnd));
    return overlap;
}

/// A box whose deepest part over the triangle has passed through the triangle's face in this step, from in
/// front of it, goes back out along the face's normal, as it does off a floor, and so does one that
/// `isBeingPushedOut` along it. The triangle has no depth, so once the box is through, the shallowest way out
/// may lie through it, and then on. `travel(point)` gives how far a point of the box has come in the step;
/// all is in the box's frame.
template <typename Travel>
std::optional<Overlap> findWayBack(const RBBoxGeometry& box, const RBTriangle& triangle, Travel travel,
                                   bool isBeingPushedOut) {
    Overlap overlap = overlapAtTriangleFace(box, triangle, -1);
    const Direction faceNormal = triangle.getTriangle().getNormal();
    const Point& onPlane = triangle.getTriangle().getOrigin();
    const bool hasPassedThrough =
        std::any_of(overlap.points.begin(), overlap.points.end(), [&](const Point& point) {
            const float height = faceNormal.dot(point - onPlane);
            return height < 0 && (isBeingPushedOut || height >= faceNormal.dot(travel(point)));
        });
    return hasPassedThrough ? std::optional(overlap) : std::nullopt;
}

Overlap findOverlap(const RBBoxGeometry& box, const RBTriangle& triangle, int signedAxis) {
    const int axis = std::abs(signedAxis);
    const float side = signedAxis < 0 ? -1 : 1;
    if (axis < triangleFace)
        return overlapAtBoxFace(box, triangle.getTriangle(), axis - firstBoxFace, side);
    if (axis == triangleFace)
        return overlapAtTriangleFace(box, triangle, side);
    return overlapAtEdges(box, triangle.getTriangle(), (axis - firstEdgePair) % 3, (axis - firstEdgePair) / 3,
                          side);
}

/// The triangle, given in the parent space of `frame`, placed in `frame`'s own space, with the marks of its
/// edges and vertices.
RBTriangle placeInFrame(const RBTriangle& triangle, const Frame& frame) {
    const auto place = [&](unsigned vertex) {
        return frame.transformToLocal(triangle.getTriangle().getVertex(vertex));
    };
    RBTriangle placed(place(0), place(1), place(2), triangle.getIndex(), triangle.getExtraData(), nullptr);
    placed.setFlatFeatures(triangle.getFlatFeatures());
    return placed;
}

/// The closest points alone give a box that lies on a triangle one contact in a step, and it rocks on the one
/// or two that are kept. Where the triangle's face is nearest, along `normal` from the triangle's point
/// `nearest` towards the box, the box stands instead on the part of its deepest face or edge that lies over
/// the triangle, as it does on another box, if that lies flush with the triangle. The part is empty where the
/// neighbours hold the box. The triangle is in the mesh's frame, `boxInMesh` places the box there, `nearest`
/// is in the world, which `boxFrame` places the box in, and all else is in the box's frame.
std::optional<Overlap> findFootprint(const RBBoxGeometry& box, const RBTriangle& inMeshFrame,
                                     const Frame& boxInMesh, const Frame& boxFrame, const Point& nearest,
                                     const Vector& normal) {
    const Direction faceNormal = boxInMesh.transformToLocal(inMeshFrame.getTriangle().getNormal());
    const float alignment = faceNormal.dot(normal);
    if (!(std::abs(alignment) > RBTriangle::flatCosine))
        return std::nullopt;
    const Direction towardsTriangle(faceNormal * (alignment < 0 ? 1.f : -1.f), true);
    ClipPolygon feature = findDeepestFeature(box, towardsTriangle);
    // A corner alone is what the closest points give.
    if (feature.getCount() == 1 || !liesFlush(feature, faceNormal))
        return std::nullopt;

    const RBTriangle triangle = placeInFrame(inMeshFrame, boxInMesh);
    const TrianglePrism prism(triangle, faceNormal);
    if (!prism.cutFootprint(feature, boxFrame.transformToLocal(nearest)))
        return std::nullopt;
    // The triangle keeps the distance of the contact reported last, which should be the nearest.
    putFarthestLast(feature, towardsTriangle);
    return Overlap{towardsTriangle, feature, Plane(triangle.getTriangle().getOrigin(), -towardsTriangle)};
}

} // namespace

void RBBoxCustomTriangleMeshDetector::onInsert() {
    RBCustomTriangleMeshCollisionDetector::onInsert();
    setMaximumContactCount(patchSize);
}

void RBBoxCustomTriangleMeshDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorBoxTriangle);
    RBCustomTriangleMeshCollisionDetector::onInteract(dt);
    if (canCollide()) {
        const float margin = 2 * getCollisionEpsilon();
        const Point farCorner = getGeometry2<RBBoxGeometry>().getCorner() + Vector(margin, margin, margin);
        const float cubeHalfSize = farCorner.getMagnitude();
        while (const RBCachedTriangle* cached = getNextTriangle())
            testTriangle(cached->getRBTriangle(), cubeHalfSize);
    }
    finish();
}

void RBBoxCustomTriangleMeshDetector::testTriangle(const RBTriangle& triangle, float cubeHalfSize) {
    constexpr int maxIterations = 1000;
    const RBClippedTriangle clipped(triangle, Vector(s_objectInTriangleFrame.getOrigin()), cubeHalfSize);
    const GjkContext<RBClippedTriangle, RBBoxGeometry> gjk(
        s_triangleFrame, s_objectFrame, &clipped, &getGeometry2<RBBoxGeometry>(), clipped.getFirstPoint(),
        Point(), maxIterations, true);

    const auto& box = getGeometry2<RBBoxGeometry>();
    const auto travel = [](const Point& corner) { return getObjectTravel(corner); };
    std::optional<Overlap> overlap;
    if (gjk.overlaps()) {
        const RBTriangle inBoxFrame = placeInFrame(triangle, s_objectInTriangleFrame);
        overlap = findWayBack(box, inBoxFrame, travel, hasContactAlong(getCurrentNormal()));
        if (!overlap)
            overlap = findOverlap(box, inBoxFrame, findSeparatingAxis(inBoxFrame, Vector(box.getCorner())));
    } else if (const auto points =
                   findWitnessPoints(gjk, s_triangleFrame, s_objectFrame, getCollisionEpsilon())) {
        // A triangle farther than the shapes can come in this step gives no contact, only its distance.
        const float distance = points->normal.dot(points->onB - points->onA);
        const Point nearest = points->onA - points->normal * (witnessLiftShare * getCollisionEpsilon());
        if (distance <= s_maximumMovement) {
            // A box behind a face may have passed wholly through it in this step.
            if (const Direction faceNormal = getCurrentNormal(); faceNormal.dot(points->normal) < 0) {
                overlap = findWayBack(box, placeInFrame(triangle, s_objectInTriangleFrame), travel,
                                      hasContactAlong(faceNormal));
            }
            if (!overlap) {
                overlap = findFootprint(box, triangle, s_objectInTriangleFrame, s_objectFrame, nearest,
                                        s_objectFrame.transformToLocal(points->normal));
            }
        }
        if (!overlap)
            reportClosestPoint(points->onA, points->onB, points->normal);
        else if (overlap->points.isEmpty())
            reportDistance(distance);
    }
    if (!overlap)
        return;

    const Direction normal = s_objectFrame.transformToParent(-overlap->normal);
    for (const Point& point : overlap->points) {
        const float error = overlap->surface.getNormalProjection(point) - 0.5f * getCollisionEpsilon();
        const Point middle = s_objectFrame.transformToParent(point);
        const Vector halfway = normal * (0.5f * error);
        reportClosestPoint(middle - halfway, middle + halfway, normal);
    }
}

float RBBoxCustomTriangleMeshDetector::getReachAlong(const Vector& axis) const {
    return axis.abs().dot(Vector(getGeometry2<RBBoxGeometry>().getCorner()));
}

int RBBoxCustomTriangleMeshDetector::findSeparatingAxis(const RBTriangle& triangle,
                                                        const Vector& halfExtents) {
    const Triangle& shape = triangle.getTriangle();
    Shadows shadows[axisEnd];

    shadows[triangleFace] = projectOnNormal(shape, halfExtents);
    if (shadows[triangleFace].getGap() > 0)
        return shadows[triangleFace].sign(triangleFace);

    for (int axis = firstBoxFace; axis < triangleFace; ++axis) {
        shadows[axis] = projectOnBoxAxis(shape, halfExtents, axis - firstBoxFace);
        if (shadows[axis].getGap() > 0)
            return shadows[axis].sign(axis);
    }

    for (int vertex = 0; vertex < 3; ++vertex) {
        const int first = firstEdgePair + 3 * vertex;
        projectAcrossEdge(shape, halfExtents, vertex, shadows + first);
        for (int axis = first; axis < first + 3; ++axis) {
            if (shadows[axis].getGap() > 0)
                return shadows[axis].sign(axis);
        }
    }

    const float size = shape.getEdge0().getLength() + shape.getEdge1().getLength() + halfExtents.getLength();
    const int axis = findLeastPenetration(shadows, 4 * epsilon * size);
    return shadows[axis].sign(axis);
}

} // namespace vek
