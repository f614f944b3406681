#include "character/vek_characterrbboxdetector.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "vek_profiler.h"

#include <cmath>

namespace vek {

void CharacterRBBoxDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterBoxCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    forEachCapsule(dt, [&](const Capsule& capsule) { testCapsule(capsule, frame); });
}

void CharacterRBBoxDetector::testCapsule(const Capsule& capsule, const Frame& frame) {
    const Vector extent(getGeometry<RBBoxGeometry>().getCorner());
    const Vector halfAxis = frame.transformToLocal(capsule.end - capsule.start) * 0.5f;
    const Point middle = frame.transformToLocal(capsule.start) + halfAxis;

    // The line between the centres may separate the capsule from the sphere around the box. Both sides of
    // the test are multiplied by that line's length.
    const float centreDistance = middle.getMagnitude();
    const float spans =
        (extent.getLength() + capsule.getReach(0)) * centreDistance + std::abs(halfAxis.dot(middle));
    if (square(centreDistance) > spans + frame.transformToLocal(capsule.approach).dot(middle))
        return;

    // The parameter runs from -1 at the start of the axis to 1 at its end.
    float t = 0;
    Point onBox;
    const float distance = std::sqrt(
        AABB::getSquaredDistanceToLine(middle, halfAxis, extent, &t, &onBox[0], &onBox[1], &onBox[2]));
    const Direction normal(middle + halfAxis * t - onBox);
    const bool testsAxis = std::abs(t) < 1 && distance > 0 && !normal.isZero();

    // The axis stands in for an end that its closest point is next to.
    if (!testsAxis || 1 - t > capsule.epsilon)
        testEnd(capsule, frame, Site::End, middle + halfAxis);
    if (!testsAxis || 1 + t > capsule.epsilon)
        testEnd(capsule, frame, Site::Start, middle - halfAxis);
    if (testsAxis) {
        offerContact(capsule, Site::Axis, frame.transformToParent(onBox), frame.transformToParent(normal),
                     distance);
        testFarEndOverFace(capsule, frame, middle, halfAxis, t);
    }
}

/// The axis's closest point, at the parameter `t`, lies farthest beyond one face, and the distance from the
/// box changes linearly along the stretch of the axis over that face. A capsule that lies across the box,
/// with both ends beyond it, would rock from one edge to the other on the single contact at the nearer end of
/// that stretch, so the farther end is tested too, as the other edge of an equal polyhedron would be. An end
/// of the stretch beyond the capsule's own end is left to that. All points are in the box's frame.
void CharacterRBBoxDetector::testFarEndOverFace(const Capsule& capsule, const Frame& frame,
                                                const Point& middle, const Vector& halfAxis, float t) {
    const Vector extent(getGeometry<RBBoxGeometry>().getCorner());
    const Vector overshoot = Vector(middle + halfAxis * t).abs() - extent;
    const int beyond = overshoot[0] > overshoot[1] ? (overshoot[0] > overshoot[2] ? 0 : 2)
                                                   : (overshoot[1] > overshoot[2] ? 1 : 2);

    // The parameters between which the axis is over the face.
    float first = -1;
    float last = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == beyond || halfAxis[axis] == 0)
            continue;
        const float low = (-extent[axis] - middle[axis]) / halfAxis[axis];
        const float high = (extent[axis] - middle[axis]) / halfAxis[axis];
        first = std::max(first, std::min(low, high));
        last = std::min(last, std::max(low, high));
    }
    const float farEnd = t - first > last - t ? first : last;
    if (first <= last && std::abs(farEnd) < 1)
        testEnd(capsule, frame, Site::AxisFar, middle + halfAxis * farEnd);
}

/// `end`, a point of the capsule's axis, is in the box's frame.
void CharacterRBBoxDetector::testEnd(const Capsule& capsule, const Frame& frame, Site site,
                                     const Point& end) {
    bool inside = false;
    Direction normal;
    const Point onBox =
        getGeometry<RBBoxGeometry>().getClosestPoint(end, &inside, &normal, nullptr, nullptr, nullptr, this);
    if (const float distance = onBox.getDistanceTo(end); distance > 0)
        offerContact(capsule, site, frame.transformToParent(onBox), frame.transformToParent(normal),
                     inside ? -distance : distance);
}

void CharacterRBBoxDetector::offerContact(const Capsule& capsule, Site site, const Point& point,
                                          const Direction& normal, float distance) {
    constexpr int siteShift = 24;
    if (distance < capsule.getReach(capsule.getMargin(distance, normal)))
        insertContactConstraint(point, normal, capsule.getError(distance),
                                (static_cast<int>(site) << siteShift) + static_cast<int>(capsule.index), 0,
                                capsule.geometry);
}

} // namespace vek
