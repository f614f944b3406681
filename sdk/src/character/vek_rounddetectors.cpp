#include "character/vek_capsulecontacts.h"
#include "character/vek_characterrbcapsuledetector.h"
#include "character/vek_characterrbspheredetector.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_profiler.h"

namespace vek {

void CharacterRBSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterSphereCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    const Point centre = getRBElement()->getGlobalGeometryFrame().getOrigin();
    const float radius = getGeometry<RBSphereGeometry>().getRadius();
    forEachCapsule(dt, [&](const Capsule& capsule) {
        Vector outwards;
        const Point onCapsule = capsule.geometry->getClosestPoint(centre, nullptr, &outwards);
        const Direction normal(-outwards, true);
        const float distance = normal.dot(onCapsule - centre); // Negative for a centre inside the capsule.
        const float gap = distance - radius;
        if (distance != 0 && gap < capsule.epsilon + capsule.getMargin(distance, normal))
            insertContactConstraint(centre + normal * (radius + gap / 2), normal, gap - capsule.epsilon / 2,
                                    0, 0, capsule.geometry);
    });
}

void CharacterRBCapsuleDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterCapsuleCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    const auto& shape = getGeometry<RBCapsuleGeometry>();
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    const Vector halfAxis = frame.transformToParent(shape.getExtent());
    const LineSegment axis(frame.getOrigin() + halfAxis, frame.getOrigin() - halfAxis);
    forEachCapsule(dt, [&](const Capsule& capsule) {
        if (const auto touch = findTouch(axis, shape.getRadius(), {capsule.start, capsule.end},
                                         capsule.radius, capsule.epsilon, capsule.approach))
            insertContactConstraint(touch->point, touch->normal, touch->error, 0, 0, capsule.geometry);
    });
}

} // namespace vek
