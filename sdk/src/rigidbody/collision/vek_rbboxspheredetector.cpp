/*
 * Finds the one contact between a box and a sphere by working in the box's frame. The sphere's
 * centre is measured against the box's surface, and its distance turns negative once it lies
 * inside. A sphere still outside the tolerance gets a contact only if its path in this step comes
 * near enough to the box and its closing margin covers the gap. Point and normal return to world
 * space for the constraint.
 */
#include "rigidbody/vek_rbboxspheredetector.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_aabb.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"

namespace vek {

namespace {

/// Whether a point that moves by `travel` from `start`, in the box's frame, comes within `reach` of it.
bool passesWithin(const RBBoxGeometry& box, const Point& start, const Vector& travel, float reach) {
    const AABB bounds{Vector(box.getCorner())};
    float along = 0;
    const float squaredDistance = bounds.getSquaredDistanceTo(LineSegment(start, travel), &along);
    if (along >= 0 && along <= 1)
        return squaredDistance < square(reach);
    // Along a line, the distance to a box falls to its least and then rises.
    return bounds.getDistanceTo(along < 0 ? start : start + travel) < reach;
}

} // namespace

void RBBoxSphereDetector::onInsert() {
    // The geometry casts in onInteract rely on this order: box first, sphere second.
    putSecond(ElementId::Sphere);
    RBSingleContactCollisionDetector::onInsert();
}

void RBBoxSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorBoxSphere);
    RBSingleContactCollisionDetector::onInteract(dt);
    if (!canCollide())
        return;

    const Frame boxFrame = getFrame1();
    const Point centre = boxFrame.transformToLocal(getFrame2().getOrigin());
    bool inside = false;
    Direction outward(1, 0, 0, true);
    const Point closest = getGeometry1<RBBoxGeometry>().getClosestPoint(centre, &inside, &outward, nullptr,
                                                                        nullptr, nullptr, nullptr);
    const float distanceToSurface = centre.getDistanceTo(closest);
    if (!(distanceToSurface > 0))
        return;

    const float distance = inside ? -distanceToSurface : distanceToSurface;
    const Direction normal = boxFrame.transformToParent(outward);
    const float radius = getGeometry2<RBSphereGeometry>().getRadius();
    const float tolerance = getCollisionEpsilon();
    const Vector travel = boxFrame.transformToLocal(getRelativeTravel(dt));
    const bool meets = passesWithin(getGeometry1<RBBoxGeometry>(), centre, travel, radius + tolerance);
    // A path that misses the box gets no margin, so a sphere that flies past an edge is not caught
    // by it.
    const float margin = distance >= tolerance && meets ? getClosingMargin(normal, dt) : 0;
    if (distance < radius + margin + tolerance) {
        // The error is zero at half the tolerance: with radius 1 and tolerance 0.02, a distance of
        // 1.01 gives 0 and a distance of 1 gives −0.01.
        const float error = distance - (radius + 0.5f * tolerance);
        insertContactConstraint(boxFrame.transformToParent(closest), normal, error);
    }
}

} // namespace vek
