#include "rigidbody/vek_rbboxcapsuledetector.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"

#include <algorithm>
#include <iterator>

namespace vek {

namespace {

/// A capsule touches along a line at most.
constexpr unsigned patchSize = 2;

/// An end whose nearest point has a normal within this cosine of a face's lies over that face, or just beside
/// it.
constexpr float sameFaceCosine = 0.99f;

/// The point of a box's surface that is nearest to a capsule's axis.
struct Nearest {
    Point point;
    Direction normal;
    float distance = 0; ///< Negative for an end of the axis inside the box.
};

/// The squared distance from the box to the bounds of the axis, which the axis itself cannot undercut.
float getSquaredGapToBounds(const RBBoxGeometry& box, const Point& centre, const Vector& halfAxis) {
    const Vector gaps = Vector(centre).abs() - halfAxis.abs() - Vector(box.getCorner());
    return Vector(std::max(gaps[0], 0.f), std::max(gaps[1], 0.f), std::max(gaps[2], 0.f)).getLengthSquared();
}

Nearest findNearestToEnd(const RBBoxGeometry& box, const Point& end) {
    bool inside = false;
    Direction normal;
    const Point point = box.getClosestPoint(end, &inside, &normal, nullptr, nullptr, nullptr, nullptr);
    const float distance = end.getDistanceTo(point);
    return {point, normal, inside ? -distance : distance};
}

Nearest findNearest(const RBBoxGeometry& box, const Point& centre, const Vector& halfAxis) {
    const AABB bounds{Vector(box.getCorner())};
    float along = 0;
    Point point;
    const float distanceSquared =
        bounds.getSquaredDistanceTo(LineSegment(centre, halfAxis), &along, &point[0], &point[1], &point[2]);

    // A line through the box may be measured where the axis enters, which would hide an end that has sunk in.
    const Point positiveEnd = centre + halfAxis;
    const Point negativeEnd = centre - halfAxis;
    if (along > 1 || (along >= -1 && bounds.contains(positiveEnd)))
        return findNearestToEnd(box, positiveEnd);
    if (along < -1 || bounds.contains(negativeEnd))
        return findNearestToEnd(box, negativeEnd);
    return {point, Direction(centre + halfAxis * along - point), std::sqrt(distanceSquared)};
}

} // namespace

void RBBoxCapsuleDetector::onInsert() {
    RBCachingDetector::onInsert();
    getContactManager()->setMaximumContactCount(patchSize);
    putSecond(ElementId::Capsule);
}

void RBBoxCapsuleDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorBoxCapsule);

    RBCachingDetector::onInteract(dt);
    if (!canCollide()) {
        finish();
        return;
    }

    const Frame boxFrame = getFrame1();
    const Frame capsuleFrame = getFrame2();
    const Point& centre = capsuleFrame.getOrigin();
    const Vector halfAxis = capsuleFrame.transformToParent(getGeometry2<RBCapsuleGeometry>().getExtent());
    detect(boxFrame, boxFrame.transformToLocal(centre), boxFrame.transformToLocal(halfAxis), dt);
    finish();
    getContactManager()->centreContacts(LineSegment(centre - halfAxis, halfAxis * 2), getCollisionEpsilon());
}

/// The capsule's centre and half axis are in the box's frame.
void RBBoxCapsuleDetector::detect(const Frame& boxFrame, const Point& centre, const Vector& halfAxis,
                                  float dt) {
    const auto& box = getGeometry1<RBBoxGeometry>();
    const float radius = getGeometry2<RBCapsuleGeometry>().getRadius();
    if (isOutOfReach(getSquaredGapToBounds(box, centre, halfAxis), radius, dt))
        return;

    const float tolerance = getCollisionEpsilon();
    // A capsule that would only pass the box has no margin.
    const Vector travel = boxFrame.transformToLocal(getRelativeTravel(dt));
    const Vector corner(box.getCorner());
    const auto gapAlong = [&](const Vector& axis) {
        const float spread = std::abs(axis.getX()) * corner.getX() + std::abs(axis.getY()) * corner.getY() +
                             std::abs(axis.getZ()) * corner.getZ() + std::abs(axis.dot(halfAxis)) + radius;
        return std::abs(axis.dot(Vector(centre))) - spread;
    };
    const auto getMargin = [&](const Direction& normal) {
        const float margin = getClosingMargin(boxFrame.transformToParent(normal), dt);
        return margin > 0 && !mayMeetWithin(normal, travel, tolerance, gapAlong) ? 0 : margin;
    };
    const auto isInReach = [&](const Nearest& nearest) {
        const float margin = nearest.distance > tolerance ? getMargin(nearest.normal) : 0;
        return nearest.distance < radius + margin + tolerance;
    };
    const auto report = [&](const Nearest& nearest) {
        const Direction normal = boxFrame.transformToParent(nearest.normal);
        const float error = nearest.distance - (0.5f * tolerance + radius);
        const Point point = boxFrame.transformToParent(nearest.point);
        reportClosestPoint(point, point + normal * error, normal);
    };

    const Nearest nearest = findNearest(box, centre, halfAxis);
    if (nearest.distance == 0 || !isInReach(nearest))
        return;

    // The gap changes linearly along the stretch of the axis over one face, so where both ends lie over the
    // face of the nearest point, they are the nearest points. One pair a step would let the first end down
    // take the whole landing, and tip the capsule: both ends touch at once, as on a polyhedron. An end that
    // stands out of reach above the face's plane is out of reach of the box.
    const Point axisEnds[] = {centre - halfAxis, centre + halfAxis};
    const float highest = std::max(nearest.normal.dot(axisEnds[0] - nearest.point),
                                   nearest.normal.dot(axisEnds[1] - nearest.point));
    if (!(highest < radius + tolerance + getMargin(nearest.normal)))
        return report(nearest);
    const Nearest ends[] = {findNearestToEnd(box, axisEnds[0]), findNearestToEnd(box, axisEnds[1])};
    const bool liesAlongFace = std::all_of(std::begin(ends), std::end(ends), [&](const Nearest& end) {
        return end.normal.dot(nearest.normal) > sameFaceCosine && isInReach(end);
    });
    if (!liesAlongFace)
        return report(nearest);
    for (const Nearest& end : ends)
        report(end);
}

} // namespace vek
