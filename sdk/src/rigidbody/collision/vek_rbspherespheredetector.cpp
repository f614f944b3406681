/*
 * Collides two spheres by comparing the distance of their centres with the sum of their radii,
 * widened by a tolerance and a margin for closing motion.
 */
#include "rigidbody/vek_rbspherespheredetector.h"

#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_profiler.h"

namespace vek {

void RBSphereSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorSphereSphere);
    RBSingleContactCollisionDetector::onInteract(dt);
    if (!canCollide())
        return;

    const Point centre1 = getFrame1().getOrigin();
    const Vector separation = getFrame2().getOrigin() - centre1;
    const float distance = separation.getLength();
    // Concentric spheres give no direction for a normal, and the negated test turns away NaN as
    // well.
    if (!(distance > 0))
        return;

    const Direction normal(separation * (1 / distance), true);
    const float radius1 = getGeometry1<RBSphereGeometry>().getRadius();
    const float radii = radius1 + getGeometry2<RBSphereGeometry>().getRadius();
    const float tolerance = getCollisionEpsilon();
    const bool meets = meetsWithin(separation, getRelativeTravel(dt), radii + tolerance);
    const float margin = distance > tolerance && meets ? getClosingMargin(normal, dt) : 0;
    if (distance < radii + tolerance + margin) {
        // Halfway between the surfaces: with radii 1 and 2 and a distance of 2.8, they lie at 1
        // and 0.8 from centre1, and the point at 0.9.
        const Point betweenSurfaces = centre1 + normal * (radius1 + 0.5f * (distance - radii));
        insertContactConstraint(betweenSurfaces, normal, distance - (radii + 0.5f * tolerance));
    }
}

} // namespace vek
