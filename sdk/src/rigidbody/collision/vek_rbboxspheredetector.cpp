#include "rigidbody/vek_rbboxspheredetector.h"

#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_profiler.h"

namespace vek {

void RBBoxSphereDetector::onInsert() {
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
    const float margin = distance >= tolerance ? getClosingMargin(normal, dt) : 0;
    if (distance < radius + margin + tolerance) {
        const float error = distance - (radius + 0.5f * tolerance);
        insertContactConstraint(boxFrame.transformToParent(closest), normal, error);
    }
}

} // namespace vek
