/*
 * Collides a sphere with a triangle mesh by reporting, for each triangle that the base class hands
 * out, the triangle's closest point to the sphere's centre.
 */
#include "rigidbody/vek_rbspherecustomtrianglemeshdetector.h"

#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"

namespace vek {

void RBSphereCustomTriangleMeshDetector::onInsert() {
    RBCustomTriangleMeshCollisionDetector::onInsert();
    setMaximumContactCount(1);
}

void RBSphereCustomTriangleMeshDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorSphereTriangle);
    RBCustomTriangleMeshCollisionDetector::onInteract(dt);
    if (!canCollide()) {
        // The base class's step is closed on this path too, though no triangle was visited.
        finish();
        return;
    }

    const float radius = getGeometry2<RBSphereGeometry>().getRadius();
    const Point centre = s_objectFrame.getOrigin();
    while (const RBCachedTriangle* cached = getNextTriangle()) {
        const Triangle& triangle = cached->getRBTriangle().getTriangle();
        float s = 0;
        float t = 0;
        triangle.getSquaredDistanceTo(s_objectInTriangleFrame.getOrigin(), &s, &t);
        const Point onTriangle = s_triangleFrame.transformToParent(triangle.getPointAt(s, t));
        const Direction normal = getNormalBetween(onTriangle, centre);
        // With radius 2 and the centre 3 above the triangle, the sphere's point lies 1 above it;
        // with the centre 1 above, it lies 1 below.
        reportClosestPoint(onTriangle, centre - normal * radius, normal, s, t);
    }
    finish();
    // A sphere has no long axis, so the segment shrinks to its centre.
    centreContacts(LineSegment(centre, centre));
}

float RBSphereCustomTriangleMeshDetector::getReachAlong(const Vector&) const {
    return getGeometry2<RBSphereGeometry>().getRadius();
}

} // namespace vek
