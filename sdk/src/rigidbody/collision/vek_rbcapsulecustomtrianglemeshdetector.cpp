#include "rigidbody/vek_rbcapsulecustomtrianglemeshdetector.h"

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
        testTriangle(cached->getRBTriangle().getTriangle(), axis, capsule.getRadius());
    finish();
    centreContacts(s_triangleFrame.transformToParent(axis));
}

/// The triangle and the axis are in the mesh's frame.
void RBCapsuleCustomTriangleMeshDetector::testTriangle(const Triangle& triangle, const LineSegment& axis,
                                                       float radius) {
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
    reportClosestPoint(onTriangle, onAxis - normal * radius, normal, s, t);
}

} // namespace vek
