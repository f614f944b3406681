/*
 * Collides a capsule with a height field by handing the two ends of its core axis to the base
 * class as spheres of the capsule's radius, placed in the field's frame. It also supplies the
 * closest points between two segments.
 */
#include "rigidbody/vek_rbcapsuleheightfielddetector.h"

#include "rigidbody/collision/vek_segmentpair.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "vek_profiler.h"

namespace vek {

void RBCapsuleHeightFieldDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorCapsuleHeightField);
    RBHeightFieldRoundDetector::onInteract(dt);

    const auto& capsule = getGeometry1<RBCapsuleGeometry>();
    const Frame fieldFrame = getFrame2();
    const Frame capsuleInField = fieldFrame.transformToLocal(getFrame1());
    for (const Vector& end : {capsule.getExtent(), -capsule.getExtent()})
        handleSphere(fieldFrame, capsuleInField.transformToParent(Point(end)), capsule.getRadius(), dt);
}

// Returns the vector from the second segment's closest point to the first's, so its length is
// their distance. Both parameters are written without a check, so neither pointer may be null.
Vector RBCapsuleHeightFieldDetector::closestRayDistance(const Point& p0, const Point& p1, const Point& q0,
                                                        const Point& q1, float* s, float* t) {
    const LineSegment first(p0, p1);
    const LineSegment second(q0, q1);
    const SegmentPair::Parameters closest = SegmentPair(first, second).findClosest(epsilon, epsilon);
    *s = closest.onFirst;
    *t = closest.onSecond;
    return first.getPointAt(*s) - second.getPointAt(*t);
}

} // namespace vek
