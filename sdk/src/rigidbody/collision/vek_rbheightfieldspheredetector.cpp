/*
 * Collides a sphere with a height field by moving the sphere's centre into the field's frame and
 * leaving the cell search and the contacts to handleSphere().
 */
#include "rigidbody/vek_rbheightfieldspheredetector.h"

#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_profiler.h"

namespace vek {

void RBHeightFieldSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorHeightFieldSphere);
    RBHeightFieldRoundDetector::onInteract(dt);

    const Frame fieldFrame = getFrame2();
    handleSphere(fieldFrame, fieldFrame.transformToLocal(getFrame1().getOrigin()),
                 getGeometry1<RBSphereGeometry>().getRadius(), dt);
}

} // namespace vek
