#pragma once

#include "rigidbody/vek_rbheightfieldrounddetector.h"

namespace vek {

/// Collides the two end spheres of a capsule, as element 1, with a height field. A ridge between them goes
/// unnoticed.
///
/// The module treats height fields as meshes. A host that wants this detector instead registers it with
/// `Engine::registerVolatileInteraction`, after inserting the module.
class VEK_API RBCapsuleHeightFieldDetector : public RBHeightFieldRoundDetector {
    VEK_ITEM(RBCapsuleHeightFieldDetector, RBHeightFieldRoundDetector, 2056)

public:
    RBCapsuleHeightFieldDetector() { announce(); }

    void onInteract(float dt) override;

private:
    /// The shortest vector from the segment q0-q1 to the segment p0-p1. It ends at the fraction `s` of p0-p1
    /// and starts at the fraction `t` of q0-q1.
    static Vector closestRayDistance(const Point& p0, const Point& p1, const Point& q0, const Point& q1,
                                     float* s, float* t);
};

} // namespace vek
