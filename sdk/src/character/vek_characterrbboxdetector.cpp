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
    if (testsAxis)
        offerContact(capsule, Site::Axis, frame.transformToParent(onBox), frame.transformToParent(normal),
                     distance);
}

/// `end` is in the box's frame.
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
        insertContactConstraint(point, normal, std::min(capsule.getError(distance), capsule.epsilon),
                                (static_cast<int>(site) << siteShift) + static_cast<int>(capsule.index), 0,
                                capsule.geometry);
}

} // namespace vek
