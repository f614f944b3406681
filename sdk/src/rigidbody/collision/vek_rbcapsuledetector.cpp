/*
 * Finds the contacts between two capsules by reducing each to its core axis and comparing
 * distances between the axes with the sum of the radii. Axes that cross give one pair of closest
 * points, while parallel ones are tested from all four ends, so that capsules lying side by side
 * can rest on more than one point. Each pair of points goes through testPoints, which decides
 * whether it becomes a contact, under a feature id that tells the places apart.
 */
#include "rigidbody/vek_rbcapsuledetector.h"

#include "rigidbody/collision/vek_segmentpair.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "vek_profiler.h"

namespace vek {

namespace {

/// The feature ids.
enum Feature { Crossing = 1, StartOfAxis1, EndOfAxis1, StartOfAxis2, EndOfAxis2 };

/// From the positive end to the negative.
LineSegment getAxis(const RBCapsuleGeometry& capsule, const Frame& frame) {
    const Vector halfAxis = frame.transformToParent(capsule.getExtent());
    return {frame.getOrigin() + halfAxis, halfAxis * -2};
}

} // namespace

void RBCapsuleDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorCapsuleCapsule);
    RBMultipleContactCollisionDetector::onInteract(dt);
    if (!canCollide())
        return;

    const LineSegment axis1 = getAxis(getGeometry1<RBCapsuleGeometry>(), getFrame1());
    const LineSegment axis2 = getAxis(getGeometry2<RBCapsuleGeometry>(), getFrame2());
    const auto test = [&](SegmentPair::Parameters place, Feature feature) {
        testPoints(axis1.getPointAt(place.onFirst), axis2.getPointAt(place.onSecond), feature, dt);
    };

    const SegmentPair axes(axis1, axis2);
    // Parallel axes have no single closest pair: a whole stretch can be equally near.
    if (axes.isParallel()) {
        test(axes.projectFromFirst(0), StartOfAxis1);
        test(axes.projectFromFirst(1), EndOfAxis1);
        test(axes.projectFromSecond(0), StartOfAxis2);
        test(axes.projectFromSecond(1), EndOfAxis2);
    } else {
        test(axes.findClosest(), Crossing);
    }
}

void RBCapsuleDetector::testPoints(const Point& onAxis1, const Point& onAxis2, int featureId, float dt) {
    // Below these distances the normal is too uncertain to push along, or to measure a speed along.
    constexpr float leastDistance = 0.001f;
    const float leastClosingDistance = featureId == StartOfAxis1 ? leastDistance : 0.01f;

    // The direction keeps the length it had before it was normalised, which is the distance
    // between the axes.
    const Direction normal(onAxis2 - onAxis1);
    const float distance = normal.getOriginalLength();
    const float tolerance = getCollisionEpsilon();
    float margin = distance > std::max(tolerance, leastClosingDistance) ? getClosingMargin(normal, dt) : 0;
    const RBCapsuleGeometry& capsule1 = getGeometry1<RBCapsuleGeometry>();
    const RBCapsuleGeometry& capsule2 = getGeometry2<RBCapsuleGeometry>();
    const float radius1 = capsule1.getRadius();
    const float radii = radius1 + capsule2.getRadius();
    const float gap = distance - radii;
    if (margin > 0 && gap >= tolerance) {
        const Frame frame1 = getFrame1();
        const Frame frame2 = getFrame2();
        const Vector offset = frame2.getOrigin() - frame1.getOrigin();
        const Vector halfAxis1 = frame1.transformToParent(capsule1.getExtent());
        const Vector halfAxis2 = frame2.transformToParent(capsule2.getExtent());
        // The gap between the capsules' shadows on an axis, which must have unit length because
        // the radii are subtracted as they are. For an offset of 5 along it, half axes that cover
        // 1 each and radii that sum to 1, it is 5 − 1 − 1 − 1 = 2.
        const auto gapAlong = [&](const Vector& axis) {
            return std::abs(axis.dot(offset)) - std::abs(axis.dot(halfAxis1)) -
                   std::abs(axis.dot(halfAxis2)) - radii;
        };
        // Without the margin, the test below fails, as the gap is at least the tolerance here.
        if (!mayMeetWithin(normal, getRelativeTravel(dt), tolerance, gapAlong))
            margin = 0;
    }
    // The point lies midway between the surfaces. For radii 1 and 2 at a distance of 3.2, the gap
    // is 0.2 and the point is 1.1 from the first axis.
    if (distance > leastDistance && gap < margin + tolerance)
        insertContactConstraint(onAxis1 + normal * (radius1 + 0.5f * gap), normal, gap - 0.5f * tolerance,
                                featureId);
}

} // namespace vek
