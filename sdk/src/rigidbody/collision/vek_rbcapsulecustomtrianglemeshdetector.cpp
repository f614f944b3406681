#include "rigidbody/vek_rbcapsulecustomtrianglemeshdetector.h"

#include "rigidbody/collision/vek_trianglefootprint.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"

namespace vek {

void RBCapsuleCustomTriangleMeshDetector::onInsert() {
    RBCustomTriangleMeshCollisionDetector::onInsert();
    setMaximumContactCount(2);
}

void RBCapsuleCustomTriangleMeshDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorCapsuleTriangle);
    RBCustomTriangleMeshCollisionDetector::onInteract(dt);
    if (!canCollide()) {
        finish();
        return;
    }

    const auto& capsule = getGeometry2<RBCapsuleGeometry>();
    const Vector halfAxis = s_objectInTriangleFrame.transformToParent(capsule.getExtent());
    const LineSegment axis(s_objectInTriangleFrame.getOrigin() - halfAxis, halfAxis * 2);
    while (const RBCachedTriangle* cached = getNextTriangle())
        testTriangle(cached->getRBTriangle(), axis, capsule.getRadius());
    finish();
    centreContacts(s_triangleFrame.transformToParent(axis));
}

float RBCapsuleCustomTriangleMeshDetector::getReachAlong(const Vector& axis) const {
    const auto& capsule = getGeometry2<RBCapsuleGeometry>();
    return std::abs(axis.dot(capsule.getExtent())) + capsule.getRadius();
}

/// The triangle and the axis are in the mesh's frame.
void RBCapsuleCustomTriangleMeshDetector::testTriangle(const RBTriangle& rbTriangle, const LineSegment& axis,
                                                       float radius) {
    const Triangle& triangle = rbTriangle.getTriangle();
    float along = 0;
    float s = 0;
    float t = 0;
    const float distanceSquared = triangle.getSquaredDistanceTo(axis, &along, &s, &t);
    const Point onTriangle = s_triangleFrame.transformToParent(triangle.getPointAt(s, t));

    // An axis that has sunk deep, and does not lie flat, may have pierced the triangle, and then the closest
    // points say nothing. Its nearer end is pushed back to the side on which the rest of it lies.
    constexpr float deepFraction = 0.9f;
    constexpr float flatSine = 0.1f;
    if (distanceSquared < std::max(deepFraction * square(radius), epsilon)) {
        const Direction faceNormal = triangle.getNormal();
        const float rise = Direction(axis.getExtent()).dot(faceNormal);
        if (std::abs(rise) > flatSine) {
            const bool atStart = along < 0.5f;
            const Direction front = s_triangleFrame.transformToParent(faceNormal);
            const Direction normal = atStart == (rise > 0) ? front : -front;
            const Point end =
                s_triangleFrame.transformToParent(atStart ? axis.getOrigin() : axis.getEndPoint());
            reportClosestPoint(onTriangle, end - normal * radius, normal, s, t);
            return;
        }
    }

    const Point onAxis = s_triangleFrame.transformToParent(axis.getPointAt(along));
    const Direction normal = getNormalBetween(onTriangle, onAxis);
    // A triangle farther than the shapes can come in this step gives no contact, only its distance.
    const float distance = normal.dot(onAxis - onTriangle) - radius;
    if (!(distance <= s_maximumMovement) ||
        !reportFootprint(rbTriangle, axis, triangle.getPointAt(s, t), radius, normal, distance))
        reportClosestPoint(onTriangle, onAxis - normal * radius, normal, s, t);
}

/// The closest points alone give a capsule that lies on a triangle one contact in a step, anywhere along its
/// axis, so that the two that are kept may lie at one end, and it rocks. Where it lies flush over the
/// triangle's face, it stands instead on the ends of the part of its axis that lies over the triangle, as on
/// a box.
bool RBCapsuleCustomTriangleMeshDetector::reportFootprint(const RBTriangle& triangle, const LineSegment& axis,
                                                          const Point& nearest, float radius,
                                                          const Direction& normal, float distance) {
    const Direction faceNormal = triangle.getTriangle().getNormal();
    if (!(std::abs(s_triangleFrame.transformToParent(faceNormal).dot(normal)) > RBTriangle::flatCosine))
        return false;

    ClipPolygon ends;
    ends.append(axis.getOrigin());
    ends.append(axis.getEndPoint());
    if (!liesFlush(ends, faceNormal))
        return false;
    const TrianglePrism prism(triangle, faceNormal);
    if (!prism.cutFootprint(ends, nearest))
        return false;
    if (ends.isEmpty()) {
        reportDistance(distance);
        return true;
    }

    // The side of the flush axis, whichever way the triangle is wound.
    const Point& onPlane = triangle.getTriangle().getOrigin();
    const Direction up = faceNormal.dot(axis.getPointAt(0.5f) - onPlane) < 0 ? -faceNormal : faceNormal;
    // The triangle keeps the distance of the contact reported last, which should be the nearest.
    putFarthestLast(ends, -up);
    const Direction upward = s_triangleFrame.transformToParent(up);
    for (const Point& end : ends) {
        const Point centre = s_triangleFrame.transformToParent(end);
        reportClosestPoint(centre - upward * up.dot(end - onPlane), centre - upward * radius, upward);
    }
    return true;
}

} // namespace vek
