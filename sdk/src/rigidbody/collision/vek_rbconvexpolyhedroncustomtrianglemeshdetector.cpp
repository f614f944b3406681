#include "rigidbody/vek_rbconvexpolyhedroncustomtrianglemeshdetector.h"

#include "rigidbody/collision/vek_edgeclip.h"
#include "rigidbody/collision/vek_facepatch.h"
#include "rigidbody/collision/vek_trianglefootprint.h"
#include "rigidbody/collision/vek_witnesspoints.h"
#include "vek_profiler.h"

namespace vek {

template class GjkContext<RBConvexPolyhedronGeometry, RBClippedTriangle>;

namespace {

using Polyhedron = RBConvexPolyhedronGeometry;

/// The point that reaches farthest to one side of a plane. The distance is 0 if none is on that side.
struct Extreme {
    Point point;
    float distance = 0;

    void consider(const Point& candidate, float candidateDistance) {
        if (candidateDistance > distance)
            *this = {candidate, candidateDistance};
    }
};

struct Extremes {
    Extreme front;
    Extreme back;
};

/// How far the edges reach to either side of a triangle, within the prism that stands on it.
Extremes findExtremes(const Polyhedron& polyhedron, const Triangle& triangle, const Direction& normal) {
    const auto wall = [&](unsigned from, unsigned to) {
        const Point& start = triangle.getVertex(from);
        return Plane(start, (triangle.getVertex(to) - start).cross(normal));
    };
    const Plane walls[] = {wall(2, 0), wall(0, 1), wall(1, 2)};
    const Plane base(triangle.getOrigin(), normal);

    Extremes extremes;
    for (const Polyhedron::Edge& edge : polyhedron.getEdges()) {
        EdgeClip clip(edge.vertex1->point, edge.vertex2->point);
        if (!clip.cut(walls))
            continue;
        for (const Point& point : {clip.getStart(), clip.getEnd()}) {
            const float height = base.getNormalProjection(point);
            extremes.front.consider(point, height);
            extremes.back.consider(point, -height);
        }
    }
    return extremes;
}

} // namespace

void RBConvexPolyhedronCustomTriangleMeshDetector::onInsert() {
    RBCustomTriangleMeshCollisionDetector::onInsert();
    m_cachedSupport.reset();
    setMaximumContactCount(patchSize);
}

void RBConvexPolyhedronCustomTriangleMeshDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorConvexTriangle);
    RBCustomTriangleMeshCollisionDetector::onInteract(dt);
    if (canCollide())
        detect(getGeometry2<Polyhedron>());
    finish();
}

float RBConvexPolyhedronCustomTriangleMeshDetector::getReachAlong(const Vector& axis) const {
    const auto& polyhedron = getGeometry2<Polyhedron>();
    return axis.dot(Vector(Point(polyhedron.support(axis, m_cachedSupport.get(polyhedron)))));
}

void RBConvexPolyhedronCustomTriangleMeshDetector::detect(const Polyhedron& polyhedron) {
    if (polyhedron.isEmpty())
        return;

    // A cube of this size holds the polyhedron and its margin, however they are turned.
    const OBB& box = polyhedron.getOBB();
    const float margin = 2 * getCollisionEpsilon();
    const float halfSize = (box.getExtent() + Vector(margin, margin, margin)).getLength();
    const Vector centre(s_objectInTriangleFrame.transformToParent(box.getOrigin()));
    while (const RBCachedTriangle* cached = getNextTriangle())
        testTriangle(polyhedron, RBClippedTriangle(cached->getRBTriangle(), centre, halfSize));
}

void RBConvexPolyhedronCustomTriangleMeshDetector::testTriangle(const Polyhedron& polyhedron,
                                                                const RBClippedTriangle& clipped) {
    const GjkContext<Polyhedron, RBClippedTriangle> gjk(s_objectFrame, s_triangleFrame, &polyhedron, &clipped,
                                                        m_cachedSupport.get(polyhedron), Point(),
                                                        gjkIterationLimit(polyhedron, 3), true);
    m_cachedSupport.set(polyhedron, gjk.s_hintA);

    const auto inPolyhedronFrame = [&] {
        return s_objectInTriangleFrame.transformToLocal(clipped.getRBTriangle().getTriangle());
    };
    if (gjk.overlaps())
        handlePenetration(polyhedron, inPolyhedronFrame(), false);
    else if (const auto closest =
                 findWitnessPoints(gjk, s_objectFrame, s_triangleFrame, getCollisionEpsilon())) {
        const float distance = closest->normal.dot(closest->onB - closest->onA);
        const Point nearest = closest->onB + closest->normal * (witnessLiftShare * getCollisionEpsilon());
        // A triangle farther than the shapes can come in this step gives no contact, only its distance. A
        // polyhedron behind a face may have passed wholly through it in this step.
        if (!(distance <= s_maximumMovement) ||
            !((getCurrentNormal().dot(closest->normal) > 0 &&
               handlePenetration(polyhedron, inPolyhedronFrame(), true)) ||
              reportFootprint(polyhedron, clipped.getRBTriangle(), s_triangleFrame.transformToLocal(nearest),
                              -closest->normal, distance)))
            reportClosestPoint(closest->onB, closest->onA, -closest->normal);
    }
}

/// The closest points alone give a polyhedron that lies on a triangle one contact in a step, and it rocks on
/// the one or two that are kept. Where its face lies flush on the triangle's, it stands instead on the
/// corners of the part of that face that lies over the triangle, as it does on another polyhedron.
bool RBConvexPolyhedronCustomTriangleMeshDetector::reportFootprint(const Polyhedron& polyhedron,
                                                                   const RBTriangle& triangle,
                                                                   const Point& nearest,
                                                                   const Direction& normal, float distance) {
    const Direction faceNormal = triangle.getTriangle().getNormal();
    const float alignment = s_triangleFrame.transformToParent(faceNormal).dot(normal);
    if (!(std::abs(alignment) > RBTriangle::flatCosine))
        return false;
    // The kernel's last support lies farthest towards the triangle.
    const auto [face, cosine] = findFacingFace(m_cachedSupport.get(polyhedron).vertex,
                                               s_objectFrame.transformToLocal(-Vector(normal)));
    if (!face || cosine < patchFaceCosine)
        return false;

    const Direction up = alignment < 0 ? -faceNormal : faceNormal;
    // The face lies flush when its normal is the triangle's reversed, to within `flushSine`.
    const Vector outward = s_objectInTriangleFrame.transformToParent(face->plane.getNormal());
    if (!(up.dot(outward) < 0) || !isFlushNormal(outward, up))
        return false;
    ClipPolygon footprint = placeCorners(*face, s_objectInTriangleFrame);
    const TrianglePrism prism(triangle, faceNormal);
    if (!prism.cutFootprint(footprint, nearest))
        return false;
    if (footprint.isEmpty()) {
        reportDistance(distance);
        return true;
    }
    keepWidestCorners(footprint, up);
    // The triangle keeps the distance of the contact reported last, which should be the nearest.
    putFarthestLast(footprint, -up);

    const Point& onPlane = triangle.getTriangle().getOrigin();
    const Direction upward = s_triangleFrame.transformToParent(up);
    const float lift = witnessLiftShare * getCollisionEpsilon();
    for (const Point& corner : footprint) {
        const Point onPolyhedron = s_triangleFrame.transformToParent(corner);
        const Point onTriangle = onPolyhedron - upward * up.dot(corner - onPlane);
        reportClosestPoint(onTriangle + upward * lift, onPolyhedron - upward * lift, upward);
    }
    return true;
}

/// The triangle is in the polyhedron's frame. A polyhedron that `isThrough` lies wholly behind the triangle's
/// plane. True if it reports a contact.
///
/// The lesser part of a polyhedron is the one that has gone through, unless its deepest point behind the
/// face has passed through it in this step from in front, or the polyhedron is being pushed out along the
/// face's normal already: then it goes back out along the normal, as it does off a floor. The triangle has no
/// depth, so once a polyhedron is through, the shallowest way out may lie through it, and then on.
bool RBConvexPolyhedronCustomTriangleMeshDetector::handlePenetration(const Polyhedron& polyhedron,
                                                                     const Triangle& triangle,
                                                                     bool isThrough) {
    const Direction faceNormal = triangle.getNormal();
    const auto [front, back] = findExtremes(polyhedron, triangle, faceNormal);
    if (back.distance == 0)
        return false;
    const bool isComingBack = -back.distance >= faceNormal.dot(getObjectTravel(back.point)) ||
                              hasContactAlong(s_objectFrame.transformToParent(faceNormal));
    if (isThrough && !isComingBack)
        return false;
    if (!isComingBack && (front.distance == 0 || front.distance == back.distance))
        return false;

    // The lesser part is the one that has gone through.
    const bool mostlyInFront = isComingBack || back.distance < front.distance;
    const Extreme& deepest = mostlyInFront ? back : front;
    const Direction normal = s_objectFrame.transformToParent(mostlyInFront ? faceNormal : -faceNormal);
    const Point point = s_objectFrame.transformToParent(deepest.point);
    const float margin = 0.5f * getCollisionEpsilon();
    reportClosestPoint(point + normal * (margin + deepest.distance), point - normal * margin, normal);
    return true;
}

} // namespace vek
