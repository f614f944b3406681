/*
 * Finds the one contact between a sphere, the first of the pair, and a capsule, the second. The
 * sphere's centre is taken into the capsule's frame and measured against the capsule's surface,
 * with a negative distance inside. A separate test of the centre's path against the capsule's axis
 * decides whether a sphere that is still apart may get a closing margin.
 */
#include "rigidbody/vek_rbcapsulespheredetector.h"

#include "rigidbody/collision/vek_segmentpair.h"

#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"

namespace vek {

void RBCapsuleSphereDetector::onInsert() {
    putSecond(ElementId::Capsule);
    RBSingleContactCollisionDetector::onInsert();
}

void RBCapsuleSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorCapsuleSphere);
    RBSingleContactCollisionDetector::onInteract(dt);
    if (!canCollide())
        return;

    const Point worldCentre = getFrame1().getOrigin();
    const Frame capsuleFrame = getFrame2();
    const Point centre = capsuleFrame.transformToLocal(worldCentre);
    bool inside = false;
    const Vector toSurface = getGeometry2<RBCapsuleGeometry>().getClosestPoint(
                                 centre, &inside, nullptr, nullptr, nullptr, nullptr, nullptr) -
                             centre;
    const float distanceToSurface = toSurface.getLength();
    // A zero length has no direction and would be a divisor below.
    if (!(distanceToSurface > 0))
        return;

    // With the sign of the distance, the normal points into the capsule from either side of its surface.
    const float distance = inside ? -distanceToSurface : distanceToSurface;
    // The quotient already has unit length. From inside, a vector of (0.2, 0, 0) to the surface is
    // divided by −0.2 and gives (−1, 0, 0).
    const Direction normal(capsuleFrame.transformToParent(toSurface * (1 / distance)), true);
    const float radius = getGeometry1<RBSphereGeometry>().getRadius();
    const float tolerance = getCollisionEpsilon();
    // The sphere's centre, moving against the capsule, passes its axis at the least distance of two segments.
    const RBCapsuleGeometry& capsule = getGeometry2<RBCapsuleGeometry>();
    // The relative travel is negated because the sphere comes first in this pair.
    const Vector travel = capsuleFrame.transformToLocal(-getRelativeTravel(dt));
    const LineSegment path(centre, travel);
    const LineSegment axis(Point(-capsule.getExtent()), capsule.getExtent() * 2);
    const auto [onPath, onAxis] = SegmentPair(path, axis).findClosest();
    const bool meets = path.getPointAt(onPath).getDistanceTo(axis.getPointAt(onAxis)) <
                       radius + capsule.getRadius() + tolerance;
    const float margin = distance > tolerance && meets ? getClosingMargin(normal, dt) : 0;
    if (distance < tolerance + margin + radius) {
        const float gap = distance - radius;
        // Midway between the two surfaces, also in deep overlap: for radius 1 and distance −0.2,
        // the gap is −1.2 and the point lies 0.4 from the centre along the normal.
        insertContactConstraint(worldCentre + normal * (radius + 0.5f * gap), normal, gap - 0.5f * tolerance);
    }
}

} // namespace vek
